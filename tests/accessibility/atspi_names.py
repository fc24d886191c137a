#!/usr/bin/python3
"""Reads the main window of Tickvale through the accessibility bus, as a screen
reader does: every showing text box, combo box, table and button has a name.

Usage: atspi_names.py TICKVALE_PROGRAM

Runs everything it needs on its own: an X server (Xvfb, a free display), a
private session bus (dbus-run-session) that starts the accessibility bus and
its registry (at-spi2-core), and the program on a fresh data folder. Exits 77
(skipped) when one of those programs or pyatspi is missing.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_session  # noqa: E402

DEADLINE_S = 60


def outer(program, script=__file__):
    """Starts the X server and re-runs `script` on a private session bus."""
    return atspi_session.outer(script, [program], timeout=DEADLINE_S * 2)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find_application(name, deadline, app):
    while time.monotonic() < deadline and app.poll() is None:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                for j in range(app.childCount):
                    frame = app.getChildAtIndex(j)
                    if frame is not None and frame.name.startswith("Darezo Tickvale") and \
                            showing(frame):
                        return frame
        time.sleep(0.5)
    return None


def start_program(program, work):
    """Starts the program on a fresh data folder; returns it and its main
    window as the accessibility bus shows it (None when it did not appear)."""
    data = os.path.join(work, "data")
    env = dict(os.environ,
               QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1",
               NO_AT_BRIDGE="0",
               LANG="en_US.UTF-8",
               TZ="UTC")
    deadline = time.monotonic() + DEADLINE_S
    frame = None
    for attempt in range(3):
        with open(os.path.join(work, "tickvale.log"), "w") as log:
            app = subprocess.Popen([program, "--data-dir", data], env=env, stdout=log, stderr=log)
        frame = find_application("Tickvale", deadline, app)
        if frame is not None or app.poll() is None:
            break
        # A program that could not reach the display on a busy machine is
        # started again; any other early end is the failure.
        with open(os.path.join(work, "tickvale.log")) as log:
            if "could not connect to display" not in log.read():
                break
        time.sleep(1)
    return app, frame


def window_missing(work):
    """The program's log and the failure when its main window never showed."""
    with open(os.path.join(work, "tickvale.log")) as log:
        sys.stdout.write(log.read())
    print("FAIL: the main window did not appear on the accessibility bus")
    return 1


def inner(program):
    work = os.environ["TV_ATSPI_WORK"]
    app, frame = start_program(program, work)
    try:
        if frame is None:
            return window_missing(work)
        roles = {
            pyatspi.ROLE_TEXT: "text box",
            pyatspi.ROLE_ENTRY: "text box",
            pyatspi.ROLE_PASSWORD_TEXT: "text box",
            pyatspi.ROLE_SPIN_BUTTON: "spin box",
            pyatspi.ROLE_COMBO_BOX: "combo box",
            pyatspi.ROLE_TABLE: "table",
            pyatspi.ROLE_TREE_TABLE: "table",
            pyatspi.ROLE_PUSH_BUTTON: "button",
            pyatspi.ROLE_TOGGLE_BUTTON: "button",
            pyatspi.ROLE_CHECK_BOX: "check box",
        }
        seen = 0
        unnamed = []
        names = []
        for node in walk(frame):
            role = node.getRole()
            if role not in roles or not showing(node):
                continue
            # An editable list's own line is an object of its own: a screen
            # reader in it reads its name, not the list's.
            seen += 1
            if node.name.strip():
                names.append("%s %r" % (roles[role], node.name))
            else:
                unnamed.append("%s at %s" % (roles[role], node.queryComponent().getExtents(0)))
        print("%d controls read; named: %s" % (seen, ", ".join(names)))
        if seen < 20:
            print("FAIL: only %d controls read from the main window" % seen)
            return 1
        if unnamed:
            print("FAIL: %d without a name:\n  %s" % (len(unnamed), "\n  ".join(unnamed)))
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
        sys.exit(inner(sys.argv[1]))
    sys.exit(outer(sys.argv[1]))
