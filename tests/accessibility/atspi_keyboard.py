#!/usr/bin/python3
"""A blind person's day with the keyboard, read through the real accessibility
bus as a screen reader reads it. One case a run:

Usage: atspi_keyboard.py TICKVALE_PROGRAM CASE
"""

import sys

import atspi_session


def focus_name(s):
    return s.describe(s.focused())


def report_criteria_backwards(s):
    """Shift+Tab walks the report criteria back to the dates, each stop once."""
    s.start()
    s.menu("Reports")
    s.activate("Reports")
    s.key("alt+s")
    s.expect_focus("text", "From", "Select Data")
    forwards = []
    for _ in range(7):
        s.key("Tab")
        forwards.append(focus_name(s))
    print("forwards:", forwards)
    backwards = []
    for _ in range(7):
        s.key("shift+Tab")
        backwards.append(focus_name(s))
    print("backwards:", backwards)
    if backwards != list(reversed(forwards[:-1])) + ["text 'From'"]:
        s.fail("Shift+Tab from %s went %s, not back the way Tab came (%s)"
               % (forwards[-1], backwards, forwards))


CASES = {
    "report-criteria-backwards": report_criteria_backwards,
}


def main(s):
    return CASES[sys.argv[2]](s)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(__doc__ + "cases: " + ", ".join(CASES))
    atspi_session.run(main, sys.argv)
