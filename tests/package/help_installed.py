#!/usr/bin/python3
"""Installs the Debian package as an administrator may, with /usr/share/doc
left out (dpkg's path-exclude), into a folder of its own, starts the installed
Tickvale on its own X server and accessibility bus, chooses Help > Help File
as a person does, and checks that the desktop was asked to open the installed
help page.

Usage: help_installed.py BUILD_DIR

Exits 77 (skipped) when Xvfb, dbus, at-spi2-core or pyatspi is missing."""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "accessibility"))
import atspi_names  # noqa: E402  (its X server, bus and window finder)

DEADLINE_S = 60


def install(deb, root):
    admin = root / "var/lib/dpkg"
    (admin / "updates").mkdir(parents=True)
    (admin / "info").mkdir()
    (admin / "status").touch()
    r = subprocess.run(["dpkg", "--instdir=%s" % root, "--admindir=%s" % admin,
                        "--path-exclude=/usr/share/doc/*", "--force-depends",
                        "--force-script-chrootless", "--force-not-root", "-i", deb],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit("FAIL: dpkg did not install the package:\n" + r.stdout + r.stderr)


def inner(program, opened):
    import pyatspi
    atspi_names.pyatspi = pyatspi
    work = os.environ["TV_ATSPI_WORK"]
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", NO_AT_BRIDGE="0", LANG="en_US.UTF-8", TZ="UTC")
    deadline = time.monotonic() + DEADLINE_S
    with open(os.path.join(work, "tickvale.log"), "w") as log:
        app = subprocess.Popen([program, "--data-dir", os.path.join(work, "data")], env=env,
                               stdout=log, stderr=log)
    try:
        frame = atspi_names.find_application("Tickvale", deadline, app)
        if frame is None:
            print(open(os.path.join(work, "tickvale.log")).read())
            print("FAIL: the installed Tickvale did not show its window")
            return 1
        item = None
        while item is None and time.monotonic() < deadline:
            for node in atspi_names.walk(frame):
                if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == "Help File":
                    item = node
                    break
            else:
                time.sleep(0.5)
        if item is None:
            print("FAIL: no Help File menu item")
            return 1
        item.queryAction().doAction(0)
        while time.monotonic() < deadline and not os.path.exists(opened):
            time.sleep(0.2)
        if not os.path.exists(opened):
            print(open(os.path.join(work, "tickvale.log")).read())
            print("FAIL: Help File asked the desktop to open nothing")
            return 1
        asked = open(opened).read().strip()
        page = asked[len("file://"):] if asked.startswith("file://") else asked
        if not page.endswith("/usr/share/tickvale/help/pocketpctickvale.html") or \
                not os.path.isfile(page):
            print("FAIL: Help File opened %r" % asked)
            return 1
        print("PASS: Help File opened " + page)
        return 0
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()


def outer(build):
    with tempfile.TemporaryDirectory() as work:
        r = subprocess.run(["cpack", "-G", "DEB", "--config",
                            os.path.join(build, "CPackConfig.cmake"), "-B",
                            os.path.join(work, "package")], capture_output=True, text=True)
        debs = list((pathlib.Path(work) / "package").glob("tickvale_*.deb"))
        if r.returncode != 0 or not debs:
            raise SystemExit("FAIL: cpack made no package:\n" + r.stdout + r.stderr)
        root = pathlib.Path(work) / "root"
        install(str(debs[0]), root)
        if any((root / "usr/share/doc").rglob("*.*")):
            print("FAIL: path-exclude left files under /usr/share/doc")
            return 1
        # The desktop's opener: records what it is asked to open.
        bin_dir = pathlib.Path(work) / "bin"
        bin_dir.mkdir()
        opened = pathlib.Path(work) / "opened"
        opener = bin_dir / "xdg-open"
        opener.write_text('#!/bin/sh\nprintf "%%s\\n" "$1" > "%s"\n' % opened)
        opener.chmod(0o755)
        os.environ["PATH"] = "%s:%s" % (bin_dir, os.environ.get("PATH", ""))
        os.environ["TV_HELP_OPENED"] = str(opened)
        return atspi_names.outer(str(root / "usr/bin/Tickvale"), script=os.path.abspath(__file__))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if os.environ.get("TV_ATSPI_INNER") == "1":
        sys.exit(inner(sys.argv[1], os.environ["TV_HELP_OPENED"]))
    sys.exit(outer(sys.argv[1]))
