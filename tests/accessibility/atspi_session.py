"""Plays a person at the keyboard with the real accessibility bus between
them and Tickvale, as a screen reader sits there: its own X server and
session bus, the program on a data folder, keys sent through the bus's
registry, and the events a screen reader hears recorded.

`run(main, program)` is what a test script calls: outside it starts the X
server and re-runs the script on a private session bus (exits 77, skipped,
when Xvfb, dbus, at-spi2-core or python3-gi lacks); inside it calls
`main(session)` with a `Session` and exits with its result.
"""

import ctypes
import ctypes.util
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEADLINE_S = 120

# X key symbols by name.
KEYSYMS = {
    "Tab": 0xFF09, "BackTab": 0xFE20, "Return": 0xFF0D, "Escape": 0xFF1B, "Menu": 0xFF67,
    "F10": 0xFFC7, "Insert": 0xFF63, "Delete": 0xFFFF, "Down": 0xFF54, "Up": 0xFF52,
    "Left": 0xFF51, "Right": 0xFF53, "Home": 0xFF50, "End": 0xFF57, "space": 0x20,
    "BackSpace": 0xFF08, "Alt_L": 0xFFE9,
}
# X modifier masks.
MODIFIERS = {"shift": 1, "ctrl": 4, "alt": 8}


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def start_x_server(log):
    """Xvfb picks a free display itself and writes its number to a pipe, so
    two tests running at once never share one."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=log, stderr=log)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
        if number.endswith(b"\n"):
            break
    os.close(read_fd)
    if not number.strip():
        xvfb.kill()
        raise SystemExit("FAIL: Xvfb did not start")
    display = number.decode().strip()
    # The number comes as the server starts; on a busy machine its socket may
    # take a moment more to answer.
    path = "/tmp/.X11-unix/X" + display
    while time.monotonic() < deadline:
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                probe.connect(path)
            break
        except OSError:
            if xvfb.poll() is not None:
                raise SystemExit("FAIL: Xvfb ended as it started")
            time.sleep(0.2)
    return xvfb, ":" + display


def outer(script, args, timeout=DEADLINE_S * 2):
    """Starts the X server and re-runs `script` on a private session bus."""
    for tool in ("Xvfb", "dbus-run-session"):
        if not shutil.which(tool):
            skip(tool + " is not installed (xvfb, dbus)")
    if not os.path.exists("/usr/share/dbus-1/services/org.a11y.Bus.service"):
        skip("the accessibility bus is not installed (at-spi2-core)")
    probe = subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True)
    if probe.returncode != 0:
        skip("pyatspi is not installed (python3-pyatspi)")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "xvfb.log"), "w") as log:
            xvfb, display = start_x_server(log)
            try:
                env = dict(os.environ, DISPLAY=display, TV_ATSPI_INNER="1", TV_ATSPI_WORK=work)
                env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                env.pop("AT_SPI_BUS_ADDRESS", None)
                try:
                    inner = subprocess.run(
                        ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(script)]
                        + args, env=env, timeout=timeout)
                except subprocess.TimeoutExpired:
                    raise SystemExit("FAIL: the accessibility session did not end in time")
                return inner.returncode
            finally:
                xvfb.terminate()
                xvfb.wait(10)


def stop_program(app):
    """Ends the program, killing it when it does not end in time."""
    if app is not None and app.poll() is None:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()


class _X:
    """The part of a window manager a keyboard user needs: the window just
    shown gets the keyboard (Xvfb runs none)."""

    class Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                    ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long),
                    ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        ulong, vp = ctypes.c_ulong, ctypes.c_void_p
        x.XOpenDisplay.restype = vp
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ulong
        x.XDefaultRootWindow.argtypes = [vp]
        x.XQueryTree.argtypes = [vp, ulong, ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                                 ctypes.POINTER(ctypes.POINTER(ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [vp, ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XSetInputFocus.argtypes = [vp, ulong, ctypes.c_int, ulong]
        x.XRaiseWindow.argtypes = [vp, ulong]
        x.XFlush.argtypes = [vp]
        x.XSync.argtypes = [vp, ctypes.c_int]
        x.XGetWindowAttributes.argtypes = [vp, ulong, ctypes.POINTER(_X.Attributes)]
        self.x = x
        self.dpy = x.XOpenDisplay(None)

    def windows(self):
        x = self.x
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(self.dpy, x.XDefaultRootWindow(self.dpy), ctypes.byref(root),
                     ctypes.byref(parent), ctypes.byref(children), ctypes.byref(n))
        found = []
        for i in range(n.value):
            w = children[i]
            name = ctypes.c_char_p()
            attributes = _X.Attributes()
            x.XGetWindowAttributes(self.dpy, w, ctypes.byref(attributes))
            if attributes.map_state == 2 and x.XFetchName(self.dpy, w, ctypes.byref(name)) \
                    and name.value is not None:
                found.append((w, name.value.decode("utf-8", "replace")))
        return found  # bottom to top

    def activate(self, title):
        for w, name in reversed(self.windows()):
            if name.startswith(title):
                self.x.XRaiseWindow(self.dpy, w)
                self.x.XSetInputFocus(self.dpy, w, 2, 0)  # RevertToParent, CurrentTime
                self.x.XSync(self.dpy, 0)
                return True
        return False


class Session:
    """The program on the bus and the person at its keyboard."""

    def __init__(self, program):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi, self.GLib = Atspi, GLib
        self.program = program
        self.work = os.environ["TV_ATSPI_WORK"]
        self.data = os.path.join(self.work, "data")
        self.app = None
        self.events = []  # (type, detail1, accessible)
        self.focus = None
        self._listener = Atspi.EventListener.new(self._heard)
        for kind in ("object:state-changed:focused", "object:text-caret-moved",
                     "object:property-change:accessible-name", "window:activate"):
            self._listener.register(kind)
        self.x = _X()

    def _heard(self, event):
        self.events.append((event.type, event.detail1, event.source))
        if event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
            self.focus = event.source

    def cli(self, *args):
        """tickvale-cli of the same build on the same data folder."""
        cli = os.path.join(os.path.dirname(self.program), "tickvale-cli")
        done = subprocess.run([cli, "--data-dir", self.data] + list(args),
                              capture_output=True, text=True, env=self._env())
        if done.returncode != 0:
            raise SystemExit("FAIL: tickvale-cli %s: %s" % (" ".join(args), done.stderr))
        return done.stdout

    def _env(self):
        return dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                    QT_ACCESSIBILITY="1", NO_AT_BRIDGE="0", LANG="en_US.UTF-8",
                    LC_ALL="en_US.UTF-8", TZ="UTC")

    def start(self):
        """Starts the program and waits for its main window to have the keyboard."""
        for attempt in range(3):
            self.log = os.path.join(self.work, "tickvale.log")
            with open(self.log, "w") as log:
                self.app = subprocess.Popen([self.program, "--data-dir", self.data],
                                            env=self._env(), stdout=log, stderr=log)
            if self.wait(lambda: self.x.activate("Darezo Tickvale"), 30):
                break
            with open(self.log) as log:
                text = log.read()
            if self.app.poll() is None or "could not connect to display" not in text:
                self.fail("the main window did not appear\n" + text)
            time.sleep(1)
        self.wait(lambda: self.focused() is not None, 20)
        if self.focused() is None:
            self.fail("the main window did not take the focus")

    def stop(self):
        stop_program(self.app)

    def fail(self, why):
        raise AssertionError(why)

    def pump(self, seconds=0.0):
        end = time.monotonic() + seconds
        context = self.GLib.MainContext.default()
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def wait(self, condition, seconds=10):
        """Pumps the bus until `condition()` holds; its last value."""
        end = time.monotonic() + seconds
        while True:
            self.pump()
            value = condition()
            if value or time.monotonic() >= end:
                return value
            time.sleep(0.05)

    def settle(self):
        """Waits until the program has answered what was sent: a call into its
        accessible tree is answered once its event loop has come round, after
        the key before it; the events it sent on the way are taken in."""
        for _ in range(2):
            self.pump()
            app = self.application()
            if app is not None:
                app.get_child_count()
        self.pump()

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            if a is not None and a.get_name() == "Tickvale":
                return a
        return None

    def focused(self):
        return self.focus

    def key(self, chord):
        """A key as a person presses it: "Tab", "shift+Tab", "alt+i", "x"."""
        Atspi = self.Atspi
        *mods, name = chord.split("+")
        mask = 0
        for m in mods:
            mask |= MODIFIERS[m]
        sym = KEYSYMS.get(name, ord(name) if len(name) == 1 else None)
        if mask:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
        Atspi.generate_keyboard_event(sym, None, Atspi.KeySynthType.SYM)
        if mask:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
        self.settle()

    def menu(self, *path):
        """Opens a menu item as a person does without a mouse: Alt+F opens
        the first menu (Alt alone reaches no menu bar in this style), Right
        walks the bar to `path[0]`, Down walks its menu to `path[1]` (each
        named by the start of its caption, without "&")."""
        self.key("alt+f")
        for level, caption in enumerate(path):
            if level == 0 and caption == "File":
                continue  # Alt+F has opened it
            step = "Right" if level == 0 else "Down"
            for _ in range(20):
                f = self.focus
                if f is not None and f.get_role_name() == "menu item" and \
                        f.get_name().replace("&", "").startswith(caption):
                    break
                self.key(step)
            else:
                self.fail("no menu item %r (the focus is on %s)"
                          % (caption, self.describe(self.focus)))
        self.key("Return")

    def tab_to(self, role, name_start, limit=40, chord="Tab"):
        """Presses Tab until the focus is on the object of `role` whose name
        starts with `name_start`; the stops passed on the way."""
        passed = []
        for _ in range(limit):
            f = self.focus
            if f is not None and f.get_role_name() == role and \
                    f.get_name().startswith(name_start):
                return passed
            self.key(chord)
            passed.append(self.describe(self.focus))
        self.fail("%s never reached %s %r: %s" % (chord, role, name_start, passed))

    def keys(self, *chords):
        for c in chords:
            self.key(c)

    def type(self, text):
        for ch in text:
            self.Atspi.generate_keyboard_event(0, ch, self.Atspi.KeySynthType.STRING)
        self.settle()

    def activate(self, title):
        """What a window manager does for a window just shown: it gets the
        keyboard. Waits for the window to show."""
        if not self.wait(lambda: self.x.activate(title), 15):
            self.fail("no window %r showed" % title)
        self.settle()

    # What the screen reader would say of an object.
    @staticmethod
    def describe(acc):
        if acc is None:
            return "nothing"
        try:
            return "%s %r" % (acc.get_role_name(), acc.get_name())
        except Exception:
            return "a gone object"

    @staticmethod
    def showing(acc):
        try:
            return acc.get_state_set().contains(sys.modules["gi.repository.Atspi"].StateType.SHOWING)
        except Exception:
            return False

    def expect_focus(self, role, name, why):
        """The focus is on the object of `role` named `name`."""
        f = self.wait(lambda: self.focus is not None and self.focus.get_role_name() == role
                      and self.focus.get_name() == name, 5)
        if not f:
            self.fail("%s: the focus is on %s, not %s %r"
                      % (why, self.describe(self.focus), role, name))

    def walk(self, node, depth=0):
        if node is None or depth > 40:
            return
        yield node
        for i in range(node.get_child_count()):
            try:
                child = node.get_child_at_index(i)
            except Exception:
                continue
            yield from self.walk(child, depth + 1)

    def find(self, root, role, name):
        for node in self.walk(root):
            try:
                if (role is None or node.get_role_name() == role) and node.get_name() == name:
                    return node
            except Exception:
                continue
        return None

    def frame(self, title):
        app = self.application()
        for i in range(app.get_child_count() if app else 0):
            f = app.get_child_at_index(i)
            if f is not None and f.get_name().startswith(title):
                return f
        return None


def run(main, argv):
    """Entry of a test script: `main(session)` returns 0 or raises."""
    if len(argv) < 2:
        sys.exit("usage: %s TICKVALE_PROGRAM" % argv[0])
    if os.environ.get("TV_ATSPI_INNER") != "1":
        sys.exit(outer(argv[0], argv[1:]))
    session = Session(argv[1])
    try:
        result = main(session)
        print("PASS" if not result else "FAIL")
        sys.exit(result or 0)
    except AssertionError as e:
        print("FAIL: %s" % e)
        sys.exit(1)
    finally:
        session.stop()
