#!/usr/bin/env python3
"""Checks the layers: which library's files may include which headers, that
each folder's files belong to one layer, that an include line names the
header's folder, where SQLite's C interface may be used, and that no library
below the windows links Qt Widgets. Exits 1 and lists every breach."""
import argparse
import pathlib
import re
import sys

# Each library's layer, lowest first. A file may include headers of its own
# layer and of the layers below it, within the rules further down.
LAYERS = [
    ("platform", {"tv_installpaths", "tv_profile", "tv_dialogbase", "tv_dialogs",
                  "tv_consoledialogs", "tv_ui", "tv_canvas", "tv_components", "tv_registry",
                  "tv_rapi", "tv_adofiltr_core", "adofiltr", "Vorn_Tilo"}),
    ("store", {"tv_store", "tv_legacy"}),
    ("calls", {"tv_calls"}),
    ("subsystems", {"tv_exchange", "tv_outgoing", "tv_callfiles", "tv_handhelddefaults",
                    "tv_listrules", "tv_purge", "tv_report", "tv_graphdata", "tv_activeform",
                    "tv_spreadsheet"}),
    ("windows", {"tv_widgets", "tv_callimportwindow", "tv_timegrid", "tv_datepicker", "tv_lists",
                 "tv_cedefaultswindow",
                 "tv_printwindow", "tv_graph", "tv_mainui"}),
    ("programs", {"Tickvale", "tickvale-cli", "tickvale-cli-completion", "tv_clireport",
                  "tickvale-handheld", "tv_handheldreport", "vorn-container",
                  "tickvale-screenshots", "tickvale-graph-styles"}),
]
RANK = {t: i for i, (_, ts) in enumerate(LAYERS) for t in ts}
LAYER_NAME = {t: name for name, ts in LAYERS for t in ts}

# The exchange is one subsystem: it takes nothing from the lists or the reports.
EXCHANGE = {"tv_exchange", "tv_outgoing", "tv_callfiles", "tv_handhelddefaults"}
OTHER_SUBSYSTEMS = {"tv_listrules", "tv_purge", "tv_report", "tv_graphdata", "tv_activeform",
                    "tv_spreadsheet"}
# Windows share only the shared widgets and the date picker; the main window
# brings the others together.
SHARED_WINDOWS = {"tv_widgets", "tv_datepicker", "tv_timegrid"}
# Folders whose files never include a header of the main window's folder.
BELOW_MAIN = ["desktop/store", "desktop/calls", "desktop/exchange", "desktop/reports",
              "desktop/lists", "desktop/cli", "desktop/widgets", "desktop/cedefaults",
              "desktop/callimport"]
# The only folders that use SQLite's C interface.
SQLITE_FOLDERS = ["desktop/store", "platform/adofiltr"]
PRODUCT_FOLDERS = ["desktop", "platform", "wallpaper", "tools"]
# Libraries below the windows: no widgets.
NO_WIDGETS = set().union(*(ts for name, ts in LAYERS if name in ("platform", "store", "calls",
                                                                  "subsystems"))) - {
    "tv_dialogs", "tv_ui", "tv_canvas", "tv_components", "adofiltr", "Vorn_Tilo"}

# The include roots the build sets, in the compiler's order; "" is the top.
INCLUDE_ROOTS = ["desktop", "platform", ""]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_build(links_file):
    links, files = {}, {}
    for line in pathlib.Path(links_file).read_text().splitlines():
        kind, _, rest = line.partition(" ")
        target, _, items = rest.partition(":")
        (links if kind == "links" else files)[target] = items.split()
    return links, files


def resolve(root, src, name):
    """The header of this tree the compiler takes for `#include "name"`."""
    for base in [src.parent] + [root / r for r in INCLUDE_ROOTS]:
        h = (base / name).resolve()
        if h.is_file() and h.is_relative_to(root):
            return h.relative_to(root).as_posix()
    return None


def under(path, folders):
    return any(path == f or path.startswith(f + "/") for f in folders)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--links", required=True)
    ap.add_argument("--build", required=True, help="the build folder, in or out of the checkout")
    args = ap.parse_args()
    root = pathlib.Path(args.source).resolve()
    build = pathlib.Path(args.build).resolve()
    links, files = read_build(args.links)
    breaches = []

    owner = {}  # file (relative) -> target
    for target, paths in files.items():
        for p in paths:
            path = pathlib.Path(p).resolve()
            # Sources the build generates (moc, rcc) are not the project's.
            if path.is_relative_to(build) or not path.is_relative_to(root):
                continue
            owner.setdefault(path.relative_to(root).as_posix(), target)

    # One layer per folder: a newcomer finds a layer's files by their folder.
    folder_layers = {}
    for rel, target in owner.items():
        if target in LAYER_NAME:
            folder = pathlib.PurePosixPath(rel).parent.as_posix()
            folder_layers.setdefault(folder, set()).add(LAYER_NAME[target])
    for folder, names in sorted(folder_layers.items()):
        if len(names) > 1:
            breaches.append(f"{folder}: holds files of the layers {', '.join(sorted(names))}")
    headers = {}  # header name -> files of that name
    for folder in PRODUCT_FOLDERS:
        for h in (root / folder).rglob("*.h"):
            headers.setdefault(h.name, []).append(h.relative_to(root).as_posix())

    for folder in PRODUCT_FOLDERS:
        for src in sorted((root / folder).rglob("*")):
            if src.suffix not in (".cpp", ".h") or not src.is_file():
                continue
            if src.resolve().is_relative_to(build):
                continue
            rel = src.relative_to(root).as_posix()
            me = owner.get(rel)
            for n, line in enumerate(src.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(2)
                where = f"{rel}:{n}: {name}"
                if name == "sqlite3.h" and not under(rel, SQLITE_FOLDERS):
                    breaches.append(f"{where}: SQLite's C interface outside the store")
                if m.group(1) != '"':
                    continue
                # A quoted include of this tree's header names its folder from
                # an include root; a bare name is checked against every header
                # of that file name.
                exact = resolve(root, src, name)
                candidates = [exact] if exact else headers.get(pathlib.PurePosixPath(name).name, [])
                if exact and "/" not in name:
                    spelled = next((exact[len(r) + 1:] for r in INCLUDE_ROOTS
                                    if r and exact.startswith(r + "/")), exact)
                    breaches.append(f"{where}: names no folder (write \"{spelled}\", "
                                    "tools/fix-includes.py)")
                elif not exact and candidates:
                    breaches.append(f"{where}: not found from the include roots "
                                    "(tools/fix-includes.py)")
                for h in candidates:
                    if under(rel, BELOW_MAIN) and under(h, ["desktop/main"]):
                        breaches.append(f"{where}: includes the main window's {h}")
                    if under(rel, ["desktop/exchange"]) and under(h, ["desktop/lists"]):
                        breaches.append(f"{where}: the exchange includes the lists' {h}")
                    them = owner.get(h)
                    if me is None or them is None or me == them:
                        continue
                    if me not in RANK or them not in RANK:
                        continue
                    if RANK[them] > RANK[me]:
                        breaches.append(f"{where}: {LAYER_NAME[me]} ({me}) includes "
                                        f"{LAYER_NAME[them]} ({them})")
                    elif me in EXCHANGE and them in OTHER_SUBSYSTEMS:
                        breaches.append(f"{where}: the exchange ({me}) includes {them}")
                    elif (LAYER_NAME[me] == LAYER_NAME[them] == "windows" and me != "tv_mainui"
                          and them not in SHARED_WINDOWS):
                        breaches.append(f"{where}: the window library {me} includes another "
                                        f"window library's header ({them})")

    for target in sorted(NO_WIDGETS):
        if target in links and "Qt6::Widgets" in links[target]:
            breaches.append(f"{target} links Qt6::Widgets but is below the windows")
    if "tickvale-cli" in links:
        for qt in ("Qt6::Widgets", "Qt6::Gui"):
            if qt in links["tickvale-cli"]:
                breaches.append(f"tickvale-cli links {qt}: it starts with QtCore and QtSql only")
    missing = [t for t in ("tv_store", "tv_calls", "tv_exchange", "tickvale-cli") if t not in links]
    if missing:
        breaches.append("the build's link list lacks " + ", ".join(missing))

    for b in breaches:
        print(b)
    print(f"{len(breaches)} breach(es) of the layers" if breaches else "layers kept")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
