#!/usr/bin/env python3
"""Rewrites the include lines of the project's own headers so that each names
its folder from an include root: "store/datasource.h" for a header under
desktop/ or platform/, "tests/support/testrun.h" for one elsewhere (wallpaper,
tools, tests, bench), as the top CMakeLists.txt sets the roots.

A bare, partial or outdated name is found in the tree: first beside the
including file (where the compiler looks first), then under the roots, then
by its file name alone, the nearest folder winning when several headers share
it. Running it
again changes nothing. Lines it cannot place are listed and left alone.

    tools/fix-includes.py [--check] [checkout]

--check changes nothing and exits 1 when a line would change."""
import argparse
import pathlib
import re
import sys

FOLDERS = ["desktop", "platform", "wallpaper", "tools", "tests", "bench"]
# The include roots, in the compiler's search order; "" is the top.
ROOTS = ["desktop", "platform", ""]
SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')


def sources(top):
    for folder in FOLDERS:
        for path in sorted((top / folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                yield path


def resolve(top, src, name):
    """The file the compiler takes for `#include "name"` in src, or None."""
    for base in [src.parent] + [top / r for r in ROOTS]:
        candidate = (base / name).resolve()
        if candidate.is_file() and candidate.is_relative_to(top):
            return candidate
    return None


def spellings(top, header):
    rel = header.relative_to(top).as_posix()
    for root in ROOTS:
        if root and rel.startswith(root + "/"):
            yield rel[len(root) + 1:]
    yield rel


def nearest(src, candidates):
    def shared(c):
        n = 0
        for a, b in zip(src.parent.parts, c.parent.parts):
            if a != b:
                break
            n += 1
        return n

    best = max(shared(c) for c in candidates)
    top = [c for c in candidates if shared(c) == best]
    return top[0] if len(top) == 1 else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true")
    ap.add_argument("checkout", nargs="?", default=pathlib.Path(__file__).resolve().parents[1])
    args = ap.parse_args()
    top = pathlib.Path(args.checkout).resolve()

    by_name = {}
    for path in sources(top):
        if path.suffix == ".h":
            by_name.setdefault(path.name, []).append(path.resolve())

    changed, unplaced = [], []
    for src in list(sources(top)):
        text = src.read_text()
        lines = text.splitlines(keepends=True)
        for i, line in enumerate(lines):
            m = INCLUDE.match(line.rstrip("\n"))
            if not m:
                continue
            name = m.group(2)
            header = resolve(top, src, name)
            if header is None:
                # A folder path that no longer holds the header (it moved) is
                # found by the file name alone.
                same_name = by_name.get(pathlib.PurePosixPath(name).name, [])
                candidates = [c for c in same_name if c.as_posix().endswith("/" + name)]
                candidates = candidates or same_name
                if not candidates:
                    continue  # not one of ours: a generated or a system header
                header = nearest(src, candidates)
                if header is None:
                    unplaced.append(f"{src.relative_to(top)}:{i + 1}: {name}: "
                                    f"{len(candidates)} headers of that name")
                    continue
            # The shortest spelling that the compiler takes for this very file.
            spelled = next(s for s in spellings(top, header) if resolve(top, src, s) == header)
            if spelled != name:
                end = "\n" if line.endswith("\n") else ""
                lines[i] = m.group(1) + spelled + m.group(3) + end
                changed.append(f"{src.relative_to(top)}:{i + 1}: {name} -> {spelled}")
        new = "".join(lines)
        if new != text and not args.check:
            src.write_text(new)

    for line in changed:
        print(line)
    for line in unplaced:
        print(line, file=sys.stderr)
    if args.check:
        return 1 if changed or unplaced else 0
    return 1 if unplaced else 0


if __name__ == "__main__":
    sys.exit(main())
