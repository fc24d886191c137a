#!/usr/bin/env python3
"""tools/fix-includes.py on a small tree: bare, moved and already rooted
include lines, headers sharing a file name, lines that are not ours; a second
run changes nothing."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "tools" / "fix-includes.py"

# file -> (its include lines before, after)
TREE = {
    "desktop/store/datasource.h": ([], []),
    "desktop/store/datasource.cpp": (['"datasource.h"', "<QString>"],
                                     ['"store/datasource.h"', "<QString>"]),
    "platform/ui/twips.h": ([], []),
    "desktop/main/ui/report.h": ([], []),
    "tools/handheld/report.h": ([], []),
    "desktop/lists/rules/contactsfile.h": ([], []),
    # Bare names of other folders; a path the header has moved from.
    "desktop/lists/tableeditor.cpp": (['"datasource.h"', '"twips.h"', '"lists/contactsfile.h"'],
                                      ['"store/datasource.h"', '"ui/twips.h"',
                                       '"lists/rules/contactsfile.h"']),
    # Two headers named report.h: the nearest one is meant.
    "tools/handheld/main.cpp": (['"report.h"'], ['"tools/handheld/report.h"']),
    "tools/handheld/device/emulator.cpp": (['"report.h"'], ['"tools/handheld/report.h"']),
    "desktop/main/ui/frmtickvale.cpp": (['"report.h"', '"ui/twips.h"'],
                                        ['"main/ui/report.h"', '"ui/twips.h"']),
    # Headers outside desktop/ and platform/ are named from the top; a
    # generated file and a system header are left alone.
    "tests/support/testrun.h": ([], []),
    "tests/store/tst_store.cpp": (['"testrun.h"', '"datasource.h"', '"tst_store.moc"', "<cstdio>"],
                                  ['"tests/support/testrun.h"', '"store/datasource.h"',
                                   '"tst_store.moc"', "<cstdio>"]),
}


def text(includes):
    return "".join(f"#include {i}\n" for i in includes) + "int x;\n"


class FixIncludes(unittest.TestCase):
    def run_script(self, top, *args):
        return subprocess.run([sys.executable, str(SCRIPT), *args, str(top)],
                              capture_output=True, text=True)

    def test_rewrites_then_keeps(self):
        with tempfile.TemporaryDirectory() as tmp:
            top = pathlib.Path(tmp)
            for rel, (before, _) in TREE.items():
                (top / rel).parent.mkdir(parents=True, exist_ok=True)
                (top / rel).write_text(text(before))

            self.assertEqual(self.run_script(top, "--check").returncode, 1)
            first = self.run_script(top)
            self.assertEqual(first.returncode, 0, first.stderr)
            for rel, (_, after) in TREE.items():
                self.assertEqual((top / rel).read_text(), text(after), rel)

            again = self.run_script(top)
            self.assertEqual((again.returncode, again.stdout), (0, ""))
            self.assertEqual(self.run_script(top, "--check").returncode, 0)

    def test_reports_a_header_it_cannot_place(self):
        with tempfile.TemporaryDirectory() as tmp:
            top = pathlib.Path(tmp)
            for rel in ("desktop/a/names.h", "desktop/b/names.h"):
                (top / rel).parent.mkdir(parents=True, exist_ok=True)
                (top / rel).write_text(text([]))
            user = top / "desktop/c/user.cpp"
            user.parent.mkdir(parents=True)
            user.write_text(text(['"names.h"']))

            result = self.run_script(top)
            self.assertEqual(result.returncode, 1)
            self.assertIn("desktop/c/user.cpp:1: names.h", result.stderr)
            self.assertEqual(user.read_text(), text(['"names.h"']))


if __name__ == "__main__":
    unittest.main()
