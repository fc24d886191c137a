#!/usr/bin/python3
"""A blind person's day with the keyboard, read through the real accessibility
bus as a screen reader reads it. One case a run:

Usage: atspi_keyboard.py TICKVALE_PROGRAM CASE
"""

import os
import sqlite3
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


def rows(s, table):
    with sqlite3.connect(os.path.join(s.data, "PCDizudavar.mdb")) as db:
        return [r[0] for r in db.execute("select * from %s" % table)]


def lookup_editor_by_keyboard(s):
    """Tab reaches the tables' option buttons, none chosen yet; the Menu key, Insert and
    Delete edit the grid's rows."""
    s.start()
    s.menu("File", "DeskTop Defaults")
    s.expect_focus("text", "DeskTop UserName", "DeskTop Defaults")
    # One Tab stop for the choice, the arrows within it, as for any option group.
    s.tab_to("radio button", "Tasks")
    if s.focused().get_description() != "Table to Edit":
        s.fail("the option buttons say no group: %r" % s.focused().get_description())
    s.key("Down")
    s.expect_focus("radio button", "Requested By", "Down after Tasks")
    s.key("Down")
    s.expect_focus("radio button", "Quick Notes", "Down after Requested By")
    s.key("space")
    before = rows(s, "QuickNotes")
    s.tab_to("table", "Quick Notes")
    s.key("Menu")
    s.expect_focus("menu item", "Insert", "the Menu key on the grid")
    s.key("Return")
    if not s.wait(lambda: len(rows(s, "QuickNotes")) == len(before) + 1):
        s.fail("Insert from the menu added no quick note: %s" % rows(s, "QuickNotes"))
    s.key("shift+F10")
    s.expect_focus("menu item", "Insert", "Shift+F10 on the grid")
    s.key("Escape")
    s.key("Insert")
    if not s.wait(lambda: len(rows(s, "QuickNotes")) == len(before) + 2):
        s.fail("the Insert key added no quick note: %s" % rows(s, "QuickNotes"))
    s.key("Delete")
    if not s.wait(lambda: len(rows(s, "QuickNotes")) == len(before) + 1):
        s.fail("the Delete key deleted no quick note: %s" % rows(s, "QuickNotes"))
    # The screen reader's own action on an option button chooses its table.
    option = s.find(s.frame("Darezo Tickvale"), "radio button", "Requested By")
    actions = option.get_action_iface()
    names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
    actions.do_action(names.index("Toggle") if "Toggle" in names else 0)
    if not s.wait(lambda: s.find(s.frame("Darezo Tickvale"), "table", "Requested By")):
        s.fail("the %s action on Requested By did not show its table" % names)


def navigator_keeps_focus(s):
    """At the last call the navigator's button keeps the focus and says where
    it stands."""
    for start in ("09:00", "10:00"):
        s.cli("add", "--task", "Advice", "--start", start, "--stop", start[:3] + "30",
              "--rate", "30")
    s.start()
    s.tab_to("push button", "Last call")
    s.key("space")
    s.expect_focus("push button", "Last call, Call 2 of 2, no further call this way",
                   "Last call pressed")
    s.key("space")
    s.expect_focus("push button", "Last call, Call 2 of 2, no further call this way",
                   "Last call pressed at the last call")
    # Next, greyed at the last call, is passed by.
    s.key("shift+Tab")
    s.expect_focus("push button", "Previous call, Call 2 of 2", "Shift+Tab from Last call")
    s.tab_to("push button", "First call", chord="shift+Tab")
    s.key("space")
    s.expect_focus("push button", "First call, Call 1 of 2, no further call this way",
                   "First call pressed")


def import_letter_twice(s):
    """Alt+I pressed twice (Insert's letter and the import's) and then Enter
    imports nothing."""
    s.start()
    s.key("alt+i")
    s.key("alt+i")
    s.activate("Please confirm")
    s.expect_focus("push button", "Cancel", "the import's question")
    s.key("Return")
    # The question closes; what comes next, if anything, shows as it goes.
    if not s.wait(lambda: not any(n.startswith("Please confirm") for _, n in s.x.windows())):
        s.fail("Enter left the import's question open")
    s.settle()
    if any(n.startswith("Please Exit") for _, n in s.x.windows()):
        s.fail("Enter on the import's question went on to the import")


def in_table(s, name):
    """The focus is in the table `name`: on it or on one of its cells (a
    cell that went with the rows it stood in is looked for again)."""
    def table_of(f):
        if f.get_role_name() == "table cell":
            f = f.get_parent()
        return f.get_role_name() == "table" and f.get_name() == name
    try:
        return table_of(s.focused())
    except Exception:
        pass
    table = s.find(s.frame("Darezo Tickvale"), "table", name)
    focused = sys.modules["gi.repository.Atspi"].StateType.FOCUSED
    try:
        return table is not None and any(n.get_state_set().contains(focused)
                                         for n in s.walk(table))
    except Exception:
        return False


def listing_keeps_focus(s):
    """Refresh and Delete leave the focus in the listing, and Escape then
    closes it."""
    for start in ("09:00", "10:00"):
        s.cli("add", "--task", "Advice", "--start", start, "--stop", start[:3] + "30",
              "--rate", "30")
    s.start()
    s.menu("View Activity")
    if not s.wait(lambda: in_table(s, "Activity")):
        s.fail("View Activity: the focus is on %s" % focus_name(s))
    for chord, command, calls in (("alt+r", "Refresh", 2), ("alt+d", "Delete", 1)):
        s.key(chord)
        if command == "Delete":
            # Delete asks first; Yes is the answer given.
            s.activate("Delete")
            s.expect_focus("push button", "Yes", "Delete's question")
            s.key("Return")
        if not s.wait(lambda: len(rows(s, "events")) == calls):
            s.fail("%s left %d calls, not %d" % (command, len(rows(s, "events")), calls))
        s.settle()
        if not in_table(s, "Activity"):
            s.fail("%s sent the focus to %s" % (command, focus_name(s)))
    s.key("Escape")
    if not s.wait(lambda: not s.showing(s.find(s.frame("Darezo Tickvale"), "table", "Activity")),
                  3):
        s.fail("Escape did not close the listing (the focus is on %s)" % focus_name(s))


def hidden_grid_silent(s):
    """No focus event comes from a table nobody sees: the hidden listing's grid
    follows the navigator without a word."""
    for start in ("09:00", "10:00", "11:00"):
        s.cli("add", "--task", "Advice", "--start", start, "--stop", start[:3] + "30",
              "--rate", "30")
    s.start()
    s.tab_to("push button", "Next call")
    s.events.clear()
    for button, chord in (("Next call", "Tab"), ("Last call", "Tab"), ("First call", "shift+Tab")):
        s.tab_to("push button", button, chord=chord)
        s.key("space")
    heard = [s.describe(src) for kind, on, src in s.events
             if kind.startswith("object:state-changed:focused") and on == 1
             and src.get_role_name() in ("table", "table cell")]
    if heard:
        s.fail("focus events from a hidden grid: %s" % heard)


def described(s, frame_title, name, words):
    """The object called `name` in the window `frame_title`, once its
    description holds every one of `words`; its description."""
    def look():
        node = s.find(s.frame(frame_title), None, name)
        text = node.get_description() if node is not None else None
        return text if text and all(w in text for w in words) else None
    text = s.wait(look, 10)
    if not text:
        node = s.find(s.frame(frame_title), None, name)
        s.fail("%s in %r: %s, its description %r lacks %s"
               % (name, frame_title, s.describe(node),
                  node.get_description() if node else None, words))
    return text


def chart_and_preview_read(s):
    """The chart has a name and its values are read; the report preview gives
    its page's text."""
    for task, start, stop in (("Advice", "09:00", "09:30"), ("Advice", "10:00", "10:15"),
                              ("Billing", "11:00", "11:20")):
        s.cli("add", "--task", task, "--start", start, "--stop", stop, "--rate", "30")
    s.start()
    s.menu("Summary")
    s.activate("Graph of your time")
    s.tab_to("push button", "Get Data")
    s.key("space")
    text = described(s, "Graph of your time", "Time spent by Task",
                     ["Advice 45 minutes", "Billing 20 minutes"])
    print("chart:", text)
    s.key("alt+x")
    s.activate("Darezo Tickvale")
    s.menu("Reports")
    s.activate("Reports")
    s.key("alt+s")
    s.expect_focus("text", "From", "Select Data")
    s.key("Return")
    text = described(s, "Reports", "Report preview", ["Page 1 of 1", "Tickvale Report", "Billing"])
    print("preview:", text.splitlines()[:3])


def report_criteria_heard(s):
    """Going forwards through the report criteria each box is announced: no
    caret move of the box reaches the bus before its focus (a screen reader
    then takes it as the focus already and says nothing)."""
    s.start()
    s.menu("Reports")
    s.activate("Reports")
    s.key("alt+s")
    s.expect_focus("text", "From", "Select Data")
    silent = []
    for _ in range(11):
        s.events.clear()
        before = s.focused()
        s.key("Tab")
        focus = s.wait(lambda: s.focused() if s.focused() != before else None)
        for kind, detail, source in s.events:
            if kind.startswith("object:state-changed:focused") and detail == 1:
                break
            if kind == "object:text-caret-moved" and source == focus:
                silent.append(s.describe(focus))
                break
    if silent:
        s.fail("caret moves before the focus, so not announced: %s" % silent)


def about_says_version(s):
    """The About window tells its version as it opens."""
    s.start()
    s.menu("Help", "About")
    s.activate("About")
    about = s.wait(lambda: s.frame("About"))
    text = about.get_description() if about else None
    if not text or not text.startswith("Version "):
        s.fail("the About window says %r of its version" % text)


def time_strip_named(s):
    """The ten-minute cells and their columns are called by their times."""
    s.start()
    strip = s.find(s.frame("Darezo Tickvale"), "table", "Ten-minute cells")
    if strip is None:
        s.fail("no table 'Ten-minute cells'")
    table = strip.get_table_iface()
    columns = table.get_n_columns()
    heads = [table.get_column_description(c) for c in range(columns)]
    cells = [table.get_accessible_at(0, c).get_name() for c in range(columns)]
    if heads[0] != "00:00" or heads[-1] != "24:00" or heads != cells:
        s.fail("columns %s... %s, cells %s... %s" % (heads[:3], heads[-2:], cells[:3], cells[-2:]))


CASES = {
    "report-criteria-backwards": report_criteria_backwards,
    "lookup-editor-by-keyboard": lookup_editor_by_keyboard,
    "navigator-keeps-focus": navigator_keeps_focus,
    "import-letter-twice": import_letter_twice,
    "listing-keeps-focus": listing_keeps_focus,
    "hidden-grid-silent": hidden_grid_silent,
    "chart-and-preview-read": chart_and_preview_read,
    "report-criteria-heard": report_criteria_heard,
    "about-says-version": about_says_version,
    "time-strip-named": time_strip_named,
}


def main(s):
    return CASES[sys.argv[2]](s)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(__doc__ + "cases: " + ", ".join(CASES))
    atspi_session.run(main, sys.argv)
