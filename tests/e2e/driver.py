"""Drive the Kelpo window like a person, from outside the program.

Input is real X input: xdotool moves the pointer to a widget's centre (window
relative) and clicks, types with a pause between keys, presses keys; all of
it goes through the X server (XTest), so focus, modality, popups and grabs
apply as they do for a person. What the window shows is read back through
AT-SPI (pyatspi): names, roles, texts, states, geometry.

Things learnt the hard way (Qt 6.4 on Xvfb, no window manager):
  * Before every X input, wait until no client holds a pointer/keyboard grab.
    A popup (the file dialog's completer, a menu) grabs both; a click sent
    while it is still up is eaten by Qt to close the popup. Keys meant for an
    open popup (Enter in the file dialog, a click on a menu item) skip this.
  * Type paths with ~15 ms between keys; a burst lets the file dialog rewrite
    its "File name:" field from its own list selection.
  * Nobody gives the X focus back when a dialog closes: click into a target
    before typing into it.
  * AT-SPI extents are screen coordinates, whatever coordinate type is asked
    for: subtract the X window's origin.
  * Clear libatspi's cache before reading states.

Use with a running GuiSession (see gui_session.py):

    d = Driver(session)
    main = d.window(title)
    d.click(d.find("Convert", d.P.ROLE_PUSH_BUTTON, root=main.acc), window=main)
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import sys
import time

TYPE_DELAY_MS = 15
DEFAULT_TIMEOUT = 10.0
POLL = 0.05

# ImageMagick; a different 'convert' may shadow it on PATH.
IM_CONVERT = "/usr/bin/convert"
IM_IMPORT = shutil.which("import") or "/usr/bin/import"


class DriveError(Exception):
    """A step of the drive could not be done (widget missing, timeout, ...)."""


def wait_for(cond, timeout=DEFAULT_TIMEOUT, what="condition", interval=POLL, give_up=None):
    """Poll cond() every `interval` s until it returns a truthy value; return it.

    Exceptions from cond() (a widget not there yet, a D-Bus hiccup) count as
    "not yet". Raises DriveError after `timeout` seconds, or as soon as
    give_up() returns a reason (a string), e.g. that the program has ended.
    """
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = cond()
            if value:
                return value
        except DriveError:
            raise
        except Exception as e:  # noqa: BLE001 - anything from pyatspi/D-Bus means "not yet"
            last_error = e
        reason = give_up() if give_up else None
        if reason:
            raise DriveError(f"{reason} while waiting for {what}")
        if time.monotonic() > end:
            raise DriveError(f"timed out after {timeout} s waiting for {what}"
                             + (f" (last error: {last_error!r})" if last_error else ""))
        time.sleep(interval)


# ---------------------------------------------------------------- reporting


class Checks:
    """Collects PASS/FAIL lines; exit code 0 only when every check passed."""

    def __init__(self, name):
        self.name = name
        self.results = []
        self.t0 = time.monotonic()

    def check(self, what, ok, detail=""):
        ok = bool(ok)
        self.results.append((what, ok, detail))
        line = f"{'PASS' if ok else 'FAIL'}  {what}"
        if detail != "":
            line += f"  [{detail}]"
        print(line, flush=True)
        return ok

    def equal(self, what, got, expected):
        return self.check(what, got == expected, f"got {got!r}" + ("" if got == expected else f", expected {expected!r}"))

    def note(self, text):
        print(f"      {text}", flush=True)

    @property
    def failed(self):
        return [r for r in self.results if not r[1]]

    def summary(self):
        passed = len(self.results) - len(self.failed)
        print(f"{self.name}: {passed} passed, {len(self.failed)} failed "
              f"({time.monotonic() - self.t0:.2f} s)", flush=True)
        return 0 if self.results and not self.failed else 1


# ---------------------------------------------------------------- X level


class GrabProbe:
    """Tells whether some X client holds an active pointer or keyboard grab.

    Tries XGrabPointer/XGrabKeyboard on the root window on a connection of its
    own and lets go at once.
    """

    def __init__(self, display):
        c = ctypes
        x = self._x = c.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = c.c_void_p
        x.XOpenDisplay.argtypes = [c.c_char_p]
        x.XDefaultRootWindow.restype = c.c_ulong
        x.XDefaultRootWindow.argtypes = [c.c_void_p]
        x.XGrabPointer.argtypes = [c.c_void_p, c.c_ulong, c.c_int, c.c_uint, c.c_int, c.c_int,
                                   c.c_ulong, c.c_ulong, c.c_ulong]
        x.XGrabKeyboard.argtypes = [c.c_void_p, c.c_ulong, c.c_int, c.c_int, c.c_int, c.c_ulong]
        x.XUngrabPointer.argtypes = [c.c_void_p, c.c_ulong]
        x.XUngrabKeyboard.argtypes = [c.c_void_p, c.c_ulong]
        x.XSync.argtypes = [c.c_void_p, c.c_int]
        x.XCloseDisplay.argtypes = [c.c_void_p]
        self._dpy = x.XOpenDisplay(display.encode())
        if not self._dpy:
            raise DriveError(f"cannot open X display {display}")
        self._root = x.XDefaultRootWindow(self._dpy)

    def grabbed(self):
        x, success, async_mode = self._x, 0, 1
        p = x.XGrabPointer(self._dpy, self._root, 0, 0, async_mode, async_mode, 0, 0, 0)
        if p == success:
            x.XUngrabPointer(self._dpy, 0)
        k = x.XGrabKeyboard(self._dpy, self._root, 0, async_mode, async_mode, 0)
        if k == success:
            x.XUngrabKeyboard(self._dpy, 0)
        x.XSync(self._dpy, 0)
        return p != success or k != success

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None


class Window:
    """A top-level window of the program: X window id + AT-SPI accessible."""

    def __init__(self, driver, wid, acc, title):
        self.driver, self.wid, self.acc, self.title = driver, wid, acc, title

    def geometry(self):
        """(x, y, width, height) of the X window on the screen."""
        return self.driver.x_geometry(self.wid)

    def is_open(self):
        return self.driver.x_window_visible(self.wid)

    def wait_closed(self, timeout=DEFAULT_TIMEOUT):
        self.driver.wait(lambda: not self.is_open(), timeout, f"window '{self.title}' to close")

    def __repr__(self):
        return f"<Window {self.title!r} 0x{self.wid:x}>"


class MessageBox(Window):
    """A QMessageBox (AT-SPI role alert, or dialog)."""

    def texts(self):
        """The box's non-empty label texts, in tree order (text, informative text, ...)."""
        d = self.driver
        return [a.name for a in d.find_all(lambda a: a.getRole() == d.P.ROLE_LABEL, root=self.acc) if a.name]

    def text(self):
        return "\n".join(self.texts())

    def buttons(self):
        d = self.driver
        return [a.name for a in d.find_all(lambda a: a.getRole() == d.P.ROLE_PUSH_BUTTON, root=self.acc)]

    def press(self, button, timeout=DEFAULT_TIMEOUT):
        """Click one of the box's buttons and wait for the box to close."""
        d = self.driver
        acc = d.find(button, d.P.ROLE_PUSH_BUTTON, root=self.acc)
        d.click(acc, window=self)
        self.wait_closed(timeout)


class Driver:
    def __init__(self, session, type_delay_ms=TYPE_DELAY_MS, verbose=False):
        import pyatspi  # late: it reads DBUS_SESSION_BUS_ADDRESS on first use

        self.P = pyatspi
        self.session = session
        self.env = session.env
        self.type_delay_ms = type_delay_ms
        self.verbose = verbose
        self.probe = GrabProbe(self.env["DISPLAY"])
        self.grab_waits = []
        self._app_acc = None

    def close(self):
        self.probe.close()

    # ------------------------------------------------------------ processes

    def program_gone(self):
        """Why waiting on the program is pointless (it has ended), or None."""
        app = self.session.app
        if app is not None and app.poll() is not None:
            return f"the program has ended (status {app.returncode})"
        return None

    def wait(self, cond, timeout=DEFAULT_TIMEOUT, what="condition", interval=POLL):
        """wait_for(), giving up at once if the program has ended."""
        return wait_for(cond, timeout, what, interval, give_up=self.program_gone)

    def exit_status(self, timeout=DEFAULT_TIMEOUT):
        """The program's exit status once it has ended (None if it still runs)."""
        return self.session.app_exit_status(timeout)

    # ------------------------------------------------------------ X tools

    def _run(self, argv, timeout=15, check=True):
        r = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=timeout)
        if check and r.returncode != 0:
            raise DriveError(f"{' '.join(map(str, argv))} failed ({r.returncode}): "
                             f"{r.stderr.decode(errors='replace').strip()}")
        return r.stdout.decode(errors="replace")

    def xdo(self, *args, check=True):
        return self._run(["xdotool", *map(str, args)], check=check)

    def x_windows(self):
        """Visible top-level X windows of the program under test, by _NET_WM_PID."""
        out = self.xdo("search", "--onlyvisible", "--pid", self.session.app.pid, check=False)
        return [int(w) for w in out.split()]

    def x_title(self, wid):
        return self.xdo("getwindowname", wid).rstrip("\n")

    def x_window_by_title(self, title):
        for wid in self.x_windows():
            try:
                if self.x_title(wid) == title:
                    return wid
            except DriveError:
                continue  # gone meanwhile
        return None

    def x_window_visible(self, wid):
        return wid in self.x_windows()

    def x_geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", wid)
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def x_property(self, wid, name, format_spec):
        """An X window property's values as xprop prints them in the given format ("32c",
        "8s"), or [] when the window has none."""
        out = self._run(["xprop", "-len", "100000000", "-id", str(wid), "-notype",
                         "-f", name, format_spec, "=$0+\n", name])
        if "=" not in out:
            return []
        return [value.strip() for value in out.split("=", 1)[1].strip().split(",")]

    def x_icons(self, wid):
        """The icons of _NET_WM_ICON: for each, (width, height, ARGB pixels)."""
        values = [int(v) for v in self.x_property(wid, "_NET_WM_ICON", "32c")]
        icons, at = [], 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            icons.append((width, height, values[at + 2:at + 2 + width * height]))
            at += 2 + width * height
        return icons

    def x_focus(self):
        out = self.xdo("getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_input_free(self, timeout=5.0):
        t = time.monotonic()
        self.wait(lambda: not self.probe.grabbed(), timeout, "no X pointer/keyboard grab", interval=0.005)
        self.grab_waits.append(time.monotonic() - t)

    # ------------------------------------------------------------ AT-SPI

    def app_accessible(self, timeout=DEFAULT_TIMEOUT):
        if self._app_acc is None:
            pid = self.session.app.pid

            def lookup():
                for a in self.P.Registry.getDesktop(0):
                    if a is not None and a.get_process_id() == pid:
                        return a
                return None
            self._app_acc = self.wait(lookup, timeout, "the program to appear on AT-SPI")
        return self._app_acc

    def toplevels(self):
        app = self.app_accessible()
        return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None]

    def states(self, acc):
        acc.clear_cache()  # a state that just changed must not come from the cache
        return {self.P.stateToString(s) for s in acc.getState().getStates()}

    def has_state(self, acc, state):
        return state in self.states(acc)

    def is_enabled(self, acc):
        st = self.states(acc)
        return "enabled" in st and "sensitive" in st

    def is_checked(self, acc):
        return self.has_state(acc, "checked")

    def is_showing(self, acc):
        return self.has_state(acc, "showing")

    def text(self, acc):
        """Text of a text widget (line edits, read-only ones too)."""
        acc.clear_cache()
        return acc.queryText().getText(0, -1)

    def wait_text(self, acc, expected, timeout=5.0):
        """Wait until the widget's text equals `expected`; return the last text read."""
        seen = []

        def cond():
            seen[:] = [self.text(acc)]
            return seen[0] == expected
        try:
            self.wait(cond, timeout, f"text {expected!r} in '{acc.name}'")
        except DriveError:
            pass
        return seen[0] if seen else None

    def extents(self, acc):
        """(x, y, width, height) on the screen."""
        e = acc.queryComponent().getExtents(self.P.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def extents_in(self, acc, window):
        """(x, y, width, height) relative to the window's X origin."""
        x, y, w, h = self.extents(acc)
        wx, wy, _, _ = window.geometry()
        return x - wx, y - wy, w, h

    def find_all(self, pred, root=None):
        root = root if root is not None else self.app_accessible()
        return self.P.findAllDescendants(root, lambda a: a is not None and pred(a))

    def find(self, name, role=None, root=None, timeout=DEFAULT_TIMEOUT, showing=None):
        """Wait for a widget by accessible name (and role); `roles` may be a role or a tuple."""
        roles = role if isinstance(role, (tuple, list, set)) else ((role,) if role is not None else None)

        def match(a):
            if a is None or a.name != name:
                return False
            if roles is not None and a.getRole() not in roles:
                return False
            return showing is None or self.is_showing(a) == showing

        def lookup():
            base = root if root is not None else self.app_accessible()
            return self.P.findDescendant(base, match)
        return self.wait(lookup, timeout, f"widget '{name}'" + (f" ({self._role_names(roles)})" if roles else ""))

    def _role_names(self, roles):
        return "/".join(str(r).replace("ROLE_", "").lower() for r in roles)

    def toplevel_of(self, acc):
        while True:
            parent = acc.parent
            if parent is None or parent.getRole() == self.P.ROLE_APPLICATION:
                return acc
            acc = parent

    def in_popup(self, acc):
        """Whether the widget lives in a popup (menu), which holds the X grabs while open."""
        P = self.P
        while acc is not None and acc.getRole() != P.ROLE_APPLICATION:
            if acc.getRole() in (P.ROLE_POPUP_MENU, P.ROLE_MENU):
                return True
            acc = acc.parent
        return False

    # ------------------------------------------------------------ windows

    def _window_roles(self):
        P = self.P
        return (P.ROLE_FRAME, P.ROLE_DIALOG, P.ROLE_ALERT, P.ROLE_FILE_CHOOSER, P.ROLE_WINDOW)

    def window(self, title, roles=None, timeout=DEFAULT_TIMEOUT, cls=Window):
        """Wait for a visible top-level window with this exact title, on X and on AT-SPI."""
        roles = roles or self._window_roles()
        wid = self.wait(lambda: self.x_window_by_title(title), timeout, f"X window '{title}'")

        def acc_lookup():
            for w in self.toplevels():
                if w.name == title and w.getRole() in roles and self.is_showing(w):
                    return w
            return None
        acc = self.wait(acc_lookup, timeout, f"AT-SPI window '{title}'")
        return cls(self, wid, acc, title)

    def message_box(self, caption, timeout=DEFAULT_TIMEOUT):
        """Wait for a message box with this caption (role alert or dialog)."""
        return self.window(caption, (self.P.ROLE_ALERT, self.P.ROLE_DIALOG), timeout, cls=MessageBox)

    def open_toplevels(self):
        """Titles of the program's visible top-level X windows."""
        titles = []
        for wid in self.x_windows():
            try:
                titles.append(self.x_title(wid))
            except DriveError:
                pass
        return titles

    def window_of(self, acc):
        """The Window an accessible lives in (None for a popup, which has no title)."""
        top = self.toplevel_of(acc)
        if top.getRole() in self._window_roles() and top.name:
            wid = self.x_window_by_title(top.name)
            if wid:
                return Window(self, wid, top, top.name)
        return None

    # ------------------------------------------------------------ input

    def click(self, acc, window=None, button=1, allow_grab=False, timeout=DEFAULT_TIMEOUT):
        """Click the centre of a widget with the mouse (through the X server).

        The position is taken relative to the X window the widget lives in.
        Widgets in popups (menus) are clicked at screen coordinates, and
        without waiting for the popup's grab to end.
        """
        self.wait(lambda: self.is_showing(acc), timeout, f"'{acc.name}' to be showing")
        x, y, w, h = self.extents(acc)
        if w <= 0 or h <= 0:
            raise DriveError(f"'{acc.name}' has no area on the screen ({x},{y} {w}x{h})")
        cx, cy = x + w // 2, y + h // 2
        popup = self.in_popup(acc)
        if window is None and not popup:
            window = self.window_of(acc)
        if not (allow_grab or popup):
            self.wait_input_free()
        if window is None:
            # a popup: its own override-redirect X window, at screen coordinates
            self.xdo("mousemove", "--sync", cx, cy, "click", button)
        else:
            wx, wy, _, _ = window.geometry()
            # --window: relative to the window's origin; the click itself is an
            # XTest event, indistinguishable from a real mouse for Qt.
            self.xdo("mousemove", "--window", window.wid, cx - wx, cy - wy, "click", button)
        if self.verbose:
            print(f"      click '{acc.name}' at {cx},{cy}", flush=True)

    def type_text(self, text, allow_grab=False):
        """Type text to the X focus, key by key with a pause between keys."""
        if not allow_grab:
            self.wait_input_free()
        # No --window: XTest keys go to the focus window like a keyboard's
        # (--window would send synthetic events, which Qt may ignore).
        self.xdo("type", "--delay", self.type_delay_ms, "--", text)

    def key(self, *keys, allow_grab=False):
        """Press keys (xdotool key names: Return, Escape, ctrl+a, ...)."""
        if not allow_grab:
            self.wait_input_free()
        self.xdo("key", "--", *keys)

    def wait_x_focus(self, window, timeout=DEFAULT_TIMEOUT):
        self.wait(lambda: self.x_focus() == window.wid, timeout, f"X input focus on '{window.title}'")

    # ------------------------------------------------------------ menus

    def choose_menu(self, menu, item, window, timeout=DEFAULT_TIMEOUT):
        """Click a menu-bar entry, then an item of its popup menu."""
        P = self.P
        menu_roles = (P.ROLE_MENU_ITEM, P.ROLE_MENU)
        bar = self.wait(lambda: self.P.findDescendant(window.acc, lambda a: a is not None
                                                   and a.getRole() == P.ROLE_MENU_BAR),
                       timeout, "the menu bar")
        entry = self.find(menu, menu_roles, root=bar, timeout=timeout)
        self.click(entry, window=window)
        target = self.find(item, menu_roles, root=entry, timeout=timeout, showing=True)
        self.click(target)  # in the popup: screen coordinates, no grab wait
        return target

    # ------------------------------------------------------------ file dialog

    def file_dialog(self, timeout=DEFAULT_TIMEOUT):
        """Wait for Qt's own (non-native) file dialog: a dialog with a 'File name:' field."""
        P = self.P

        def lookup():
            for w in self.toplevels():
                if w.getRole() not in (P.ROLE_DIALOG, P.ROLE_FILE_CHOOSER) or not self.is_showing(w):
                    continue
                field = P.findDescendant(w, lambda a: a is not None and a.name == "File name:"
                                         and a.getRole() == P.ROLE_TEXT)
                if field is not None:
                    return w, field
            return None
        acc, field = self.wait(lookup, timeout, "a file dialog with a 'File name:' field")
        wid = self.wait(lambda: self.x_window_by_title(acc.name), timeout, f"X window '{acc.name}'")
        dlg = Window(self, wid, acc, acc.name)
        dlg.file_name_field = field
        return dlg

    def choose_file(self, path, timeout=DEFAULT_TIMEOUT, attempts=3):
        """In the open file dialog, type an absolute path into 'File name:' and press Enter.

        Returns the dialog's caption.
        """
        dlg = self.file_dialog(timeout)
        field = dlg.file_name_field
        self.wait_x_focus(dlg, timeout)
        self.wait(lambda: self.has_state(field, "focused"), timeout, "the 'File name:' field to have focus")
        for attempt in range(attempts):
            # Replace whatever the field holds (the dialog may preselect a name).
            self.key("ctrl+a", allow_grab=True)
            self.type_text(path, allow_grab=True)
            got = self.wait_text(field, path, timeout=3)
            if got == path:
                break
            if self.verbose or attempt == attempts - 1:
                print(f"      file dialog: field holds {got!r} after typing {path!r}", flush=True)
        else:
            raise DriveError(f"could not type {path!r} into the file dialog")
        # Enter goes to the completer popup when it is up: no grab wait here.
        self.key("Return", allow_grab=True)
        dlg.wait_closed(timeout)
        return dlg.title

    # ------------------------------------------------------------ screenshots

    def screenshot(self, path, window=None):
        """PNG of the whole screen, or of one window (cropped from the screen)."""
        full = path if window is None else path + ".screen.png"
        self._run([IM_IMPORT, "-window", "root", full])
        if window is not None:
            x, y, w, h = window.geometry()
            subprocess.run([IM_CONVERT, full, "-crop", f"{w}x{h}+{x}+{y}", "+repage", path], check=True)
            os.unlink(full)
        return path


def png_size(path):
    """(width, height) of a PNG file, or None if it is not one."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def image_colours(path, crop=None):
    """Number of distinct colours in an image, or in its (x, y, w, h) part (a blank one has 1)."""
    argv = [IM_CONVERT, path]
    if crop is not None:
        x, y, w, h = crop
        argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    r = subprocess.run(argv + ["-format", "%k", "info:"], stdout=subprocess.PIPE, check=True)
    return int(r.stdout.decode().strip())


# ---------------------------------------------------------------- running a test


class Aborted(DriveError):
    """The test was interrupted (signal, or its overall time limit ran out)."""


def run_test(name, binary, drive, *, args=(), prepare=None, watchdog=90, keep_files_on_failure=True):
    """Run one end-to-end test and return its exit status (0: every check passed).

    Makes a scratch dir (on tmpfs) as the program's working dir, lets
    prepare(tmpdir) put files there and return the program's arguments
    (default: args), starts a GuiSession running `binary` with them there,
    and calls drive(checks, driver, session, tmpdir). Whatever happens, every process is ended and the
    last check is that none is left. SIGTERM, SIGINT and the watchdog
    (seconds) abort the drive cleanly.
    """
    from gui_session import GuiSession, SessionError  # same directory

    c = Checks(name)
    if not os.access(binary, os.X_OK):
        c.check("program binary is executable", False, binary)
        return c.summary()

    def abort(signum, _frame):
        raise Aborted(f"aborted by signal {signal.Signals(signum).name}")
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGALRM):
        signal.signal(sig, abort)
    signal.alarm(watchdog)

    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    tmp = os.path.realpath(tempfile.mkdtemp(prefix=f"kelpo-e2e-{name}-", dir=shm))
    if prepare is not None:
        args = prepare(tmp)
    session = GuiSession([binary, *args], cwd=tmp)
    try:
        with session:
            d = Driver(session)
            try:
                drive(c, d, session, tmp)
            except (DriveError, SessionError, subprocess.SubprocessError, OSError) as e:
                c.check("drive completed", False, f"{type(e).__name__}: {e}")
                _post_mortem(c, d, session, tmp)
            finally:
                signal.alarm(0)
                d.close()
    except (SessionError, Aborted) as e:
        c.check("session ran", False, f"{type(e).__name__}: {e}")
    finally:
        signal.alarm(0)
    c.check("every started process has ended", session.clean,
            "; ".join(f"{pid} {cmd}" for pid, cmd in session.leftover))
    rc = c.summary()
    if rc == 0 or not keep_files_on_failure:
        shutil.rmtree(tmp, ignore_errors=True)
    else:
        print(f"{name}: files kept in {tmp}", flush=True)
    return rc


def run_from_command_line(name, drive, usage, *, prepare=None):
    """A test's main: run_test on the program its one argument names, or the usage and 2."""
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    return run_test(name, os.path.abspath(sys.argv[1]), drive, prepare=prepare)


def _post_mortem(c, d, session, tmp):
    try:
        if session.app_running():
            c.note(f"open windows: {d.open_toplevels()}")
            c.note("screenshot: " + d.screenshot(os.path.join(tmp, "failure.png")))
        else:
            c.note(f"the program has ended, status {session.app.poll()}")
    except Exception as e:  # noqa: BLE001 - best effort only
        c.note(f"(post-mortem incomplete: {e})")
    tail = session.log_tail()
    if tail:
        c.note("program output (tail):\n" + tail)

