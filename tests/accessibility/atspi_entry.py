#!/usr/bin/python3
"""Hears the main window's entry loop through the accessibility bus, as a
screen reader does: a running timer sends few events (its fields change once
a second, not at every 10 ms tick), and the status line says "Call 1 stored."
after Insert.

Usage: atspi_entry.py TICKVALE_PROGRAM

Starts its own X server and session bus as atspi_names.py does; exits 77
(skipped) when one of the programs it needs is missing.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_names  # noqa: E402
import atspi_session  # noqa: E402

# Events a second a running timer may send at most.
EVENTS_PER_SECOND = 20


def find(frame, name, roles):
    for node in atspi_names.walk(frame):
        if node.getRole() in roles and node.name == name and atspi_names.showing(node):
            return node
    return None


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def listen(seconds, kinds, until=None):
    """Runs the bus's event loop for `seconds` (or until `until(event)` holds)
    and returns the events of `kinds` heard from the program."""
    from gi.repository import GLib
    heard = []

    def on_event(event):
        heard.append(event)
        if until is not None and until(event):
            pyatspi.Registry.stop()

    for kind in kinds:
        pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    started = time.monotonic()
    pyatspi.Registry.start()
    elapsed = time.monotonic() - started
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(on_event, kind)
    return heard, elapsed


def set_text(frame, name, text):
    box = find(frame, name, (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY))
    if box is None:
        raise SystemExit("FAIL: no text box %r" % name)
    box.queryEditableText().setTextContents(text)


def inner(program):
    work = os.environ["TV_ATSPI_WORK"]
    app, frame = atspi_names.start_program(program, work)
    try:
        if frame is None:
            return atspi_names.window_missing(work)
        start = find(frame, "Start the timer", (pyatspi.ROLE_PUSH_BUTTON,))
        stop = find(frame, "Stop the timer", (pyatspi.ROLE_PUSH_BUTTON,))
        insert = find(frame, "Insert", (pyatspi.ROLE_PUSH_BUTTON,))
        status = find(frame, "Status", (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR))
        for what, node in (("timer buttons", start and stop), ("Insert", insert),
                           ("status line", status)):
            if node is None:
                print("FAIL: no %s on the accessibility bus" % what)
                return 1

        # The timer runs: what a screen reader is sent in three seconds.
        press(start)
        changes = ["object:text-changed", "object:property-change:accessible-name",
                   "object:property-change:accessible-value", "object:text-caret-moved"]
        heard, elapsed = listen(3.0, changes)
        press(stop)
        rate = len(heard) / elapsed
        print("running timer: %d events in %.1f s (%.1f a second)" % (len(heard), elapsed, rate))
        if rate >= EVENTS_PER_SECOND:
            print("FAIL: a running timer sends %.0f events a second" % rate)
            return 1

        # A call stored: the status line's name changes, and is heard.
        set_text(frame, "Hourly $:", "60")
        set_text(frame, "Charge $:", "0")
        press(insert)
        heard, _ = listen(20.0, ["object:property-change:accessible-name"],
                          until=lambda e: "stored" in (e.source.name or ""))
        said = [e.source.name for e in heard if "stored" in (e.source.name or "")]
        print("status heard: %r" % said)
        if said != ["Call 1 stored."] or status.name != "Call 1 stored.":
            print("FAIL: the status line was not heard saying \"Call 1 stored.\" (it says %r)"
                  % status.name)
            return 1
        print("PASS")
        return 0
    finally:
        atspi_session.stop_program(app)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if os.environ.get("TV_ATSPI_INNER") == "1":
        import pyatspi
        atspi_names.pyatspi = pyatspi
        sys.exit(inner(sys.argv[1]))
    sys.exit(atspi_names.outer(sys.argv[1], __file__))
