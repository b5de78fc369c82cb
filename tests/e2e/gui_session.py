"""A private, display-less desktop session for driving the Kelpo window.

GuiSession starts, as children of the test process:

  1. Xvfb (a real X server in memory; -displayfd picks a free display),
  2. a private D-Bus session bus,
  3. the AT-SPI bus launcher and the AT-SPI registry,
  4. the program under test (argv and cwd given by the caller),

with an environment of its own (DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_* dirs
on tmpfs, QT_QPA_PLATFORM=xcb, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, Fusion
style, C.UTF-8). On exit it ends everything it started, newest first and the
X server last, and verifies that no process is left.

Every child gets a session of its own (setsid), so whatever it spawns can be
found by session id; the test process also makes itself a child subreaper, so
processes that double-fork (D-Bus activation does) are re-parented to it
rather than to PID 1, and can be ended and reaped here.

pyatspi reads the bus address from this process's environment when it is
first used, so the session also exports DISPLAY, DBUS_SESSION_BUS_ADDRESS and
XDG_RUNTIME_DIR into os.environ while it runs: one GuiSession per process.

Run with Debian's /usr/bin/python3, the only Python here with pyatspi.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36

ATSPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ATSPI_REGISTRYD = "/usr/libexec/at-spi2-registryd"

# Inherited variables that would point the program, or us, at another session.
_FOREIGN_ENV = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                "SESSION_MANAGER", "XAUTHORITY", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR",
                "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ACCESSIBILITY")

_libc = ctypes.CDLL(None, use_errno=True)


class SessionError(Exception):
    """The session could not be set up, or the program could not be started."""


def _poll(pred, timeout, what, interval=0.05):
    end = time.monotonic() + timeout
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() > end:
            raise SessionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def _read_line(fd, timeout, what):
    """Read one line a child writes to the pipe fd (then close it)."""
    buf = b""
    end = time.monotonic() + timeout
    try:
        while b"\n" not in buf:
            left = end - time.monotonic()
            if left <= 0:
                raise SessionError(f"timed out after {timeout} s waiting for {what}")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 4096)
                if not chunk:
                    raise SessionError(f"{what}: the process closed the pipe before writing a line")
                buf += chunk
    finally:
        os.close(fd)
    return buf.decode().strip()


def _die_with_parent():
    # Runs in the child between fork and exec: if the test process is killed
    # outright, the X server, the buses and the program go with it.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class Proc:
    """One entry of /proc."""

    __slots__ = ("pid", "ppid", "sid", "state")

    def __init__(self, pid, ppid, sid, state):
        self.pid, self.ppid, self.sid, self.state = pid, ppid, sid, state

    @staticmethod
    def all():
        procs = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat[stat.rindex(")") + 2:].split()
            procs.append(Proc(int(entry), int(fields[1]), int(fields[3]), fields[0]))
        return procs

    @staticmethod
    def cmdline(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                return f.read().replace(b"\0", b" ").decode(errors="replace").strip() or "?"
        except OSError:
            return "?"


class GuiSession:
    """Context manager: X server + D-Bus + AT-SPI + the program under test.

        with GuiSession([binary], cwd=tmp) as s:
            ... drive s.app (a subprocess.Popen) on s.display ...
        assert s.clean   # every process ended

    Attributes while running: env (the program's environment), display,
    workdir (scratch on tmpfs, holding the logs), app (Popen or None).
    After exit: leftover (processes that would not end), clean (bool).
    """

    def __init__(self, app_argv=None, cwd=None, *, screen="1280x800x24", app_env=None,
                 keep_workdir=False, verbose=False):
        self.app_argv = list(app_argv) if app_argv else None
        self.app_cwd = cwd
        self.screen = screen
        self.app_env_extra = dict(app_env or {})
        self.keep_workdir = keep_workdir
        self.verbose = verbose
        self.env = None
        self.display = None
        self.workdir = None
        self.app = None
        self.leftover = []
        self.clean = None
        self._started = []  # (name, Popen), in start order
        self._saved_environ = {}
        self.timings = {}

    # ------------------------------------------------------------ public API

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        self.stop()
        return False

    def start(self):
        if _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise SessionError(f"prctl(PR_SET_CHILD_SUBREAPER): errno {ctypes.get_errno()}")
        # tmpfs: when Qt's file dialog closes it saves its settings (in the
        # program's folder for the run, under TMPDIR) with fdatasync() on the
        # GUI thread; on a disk that froze the window for up to ~2 s and made
        # it swallow the next click.
        shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
        self.workdir = tempfile.mkdtemp(prefix="kelpo-e2e-session-", dir=shm)
        runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if k not in _FOREIGN_ENV}
        env.update({
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.workdir, "config"),
            "XDG_CACHE_HOME": os.path.join(self.workdir, "cache"),
            "XDG_DATA_HOME": os.path.join(self.workdir, "data"),
            "TMPDIR": os.path.join(self.workdir, "tmp"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        for key in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"):
            os.mkdir(env[key], 0o700)

        t = time.monotonic()
        r, w = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", self.screen,
                             "-nolisten", "tcp", "-noreset"], env, pass_fds=(w,))
        os.close(w)
        self.display = ":" + _read_line(r, 15, "Xvfb to print its display number")
        env["DISPLAY"] = self.display
        self.timings["xvfb"] = time.monotonic() - t

        t = time.monotonic()
        r, w = os.pipe()
        self._spawn("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    f"--address=unix:dir={runtime}", f"--print-address={w}"],
                    env, pass_fds=(w,))
        os.close(w)
        env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(r, 10, "dbus-daemon to print its address")
        self.timings["session-bus"] = time.monotonic() - t

        t = time.monotonic()
        self._start_atspi(env)
        self.timings["atspi"] = time.monotonic() - t

        # Qt talks AT-SPI only when asked to. (Setting org.a11y.Status.IsEnabled
        # would also do, but makes the launcher write to the user's dconf.)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_STYLE_OVERRIDE"] = "Fusion"
        self.env = env

        # For pyatspi and the X tools run from this process.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            self._saved_environ[key] = os.environ.get(key)
            os.environ[key] = env[key]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

        if self.app_argv:
            self.start_app(self.app_argv, self.app_cwd, self.app_env_extra)
        return self

    def start_app(self, argv, cwd=None, extra_env=None):
        """Start the program under test (once per session)."""
        if self.app is not None:
            raise SessionError("the program is already running in this session")
        exe = argv[0]
        if os.sep in exe and not os.access(exe, os.X_OK):
            raise SessionError(f"not an executable: {exe}")
        env = dict(self.env, **(extra_env or {}))
        self.app = self._spawn("app", list(argv), env, cwd=cwd)
        return self.app

    def app_exit_status(self, timeout=10.0):
        """Wait for the program to end; its exit status, or None if it still runs.

        A negative status means it was killed by that signal (Popen's convention).
        """
        if self.app is None:
            raise SessionError("no program was started")
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def app_running(self):
        return self.app is not None and self.app.poll() is None

    def log_path(self, name="app"):
        return os.path.join(self.workdir, f"{name}.log")

    def log_tail(self, name="app", lines=30):
        try:
            with open(self.log_path(name), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def stop(self):
        """End every process started here (and what they spawned); verify none is left."""
        if self.clean is not None:
            return self.leftover
        t = time.monotonic()
        # newest first: the program, the AT-SPI registry, the launcher (and the
        # accessibility bus it runs), the session bus, the X server last
        for name, p in reversed(self._started):
            self._end_session(name, p)
            if name == "app":
                # what the program left behind in sessions of its own, before
                # the X server and the buses it may still be talking to go
                daemons = {q.pid for n, q in self._started if n != "app"}
                stray = [pr.pid for pr in self._live_descendants() if pr.sid not in daemons]
                if stray:
                    self._end_pids("left by the program", stray)
        stray = [pr.pid for pr in self._live_descendants()]
        if stray:
            self._end_pids("strays", stray)
        self._reap()
        self.leftover = [(pid, Proc.cmdline(pid)) for pid in self._live_members()]
        self.clean = not self.leftover
        self.timings["cleanup"] = time.monotonic() - t

        for key, value in self._saved_environ.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        self._saved_environ = {}
        if self.workdir and not self.keep_workdir and self.clean:
            shutil.rmtree(self.workdir, ignore_errors=True)
        elif self.workdir:
            print(f"session logs kept in {self.workdir}", file=sys.stderr, flush=True)
        return self.leftover

    # ------------------------------------------------------------ internals

    def _spawn(self, name, argv, env, pass_fds=(), cwd=None):
        with open(os.path.join(self.workdir, f"{name}.log"), "wb") as log:
            p = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                 start_new_session=True, preexec_fn=_die_with_parent)
        self._started.append((name, p))
        if self.verbose:
            print(f"      session: started {name} pid {p.pid}: {' '.join(argv)}", flush=True)
        return p

    def _start_atspi(self, env):
        import dbus  # python3-dbus

        self._spawn("atspi-bus-launcher", [ATSPI_BUS_LAUNCHER, "--launch-immediately"], env)
        bus = dbus.bus.BusConnection(env["DBUS_SESSION_BUS_ADDRESS"])
        try:
            # Ask NameHasOwner, never org.a11y.Bus itself, until the launcher
            # owns the name: a call before that makes D-Bus activate a second
            # launcher.
            _poll(lambda: bus.name_has_owner("org.a11y.Bus"), 10, "org.a11y.Bus on the session bus")
            a11y_address = str(bus.call_blocking("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                 "GetAddress", "", ()))
        finally:
            bus.close()
        self._spawn("atspi-registryd", [ATSPI_REGISTRYD], env)
        a11y = dbus.bus.BusConnection(a11y_address)
        try:
            _poll(lambda: a11y.name_has_owner("org.a11y.atspi.Registry"), 10,
                  "the AT-SPI registry on the accessibility bus")
        finally:
            a11y.close()

    def _sids(self):
        return {p.pid for _, p in self._started}

    def _live_descendants(self):
        procs = Proc.all()
        children = {}
        for pr in procs:
            children.setdefault(pr.ppid, []).append(pr)
        out, todo = [], [os.getpid()]
        while todo:
            for pr in children.get(todo.pop(), []):
                todo.append(pr.pid)
                if pr.state != "Z":
                    out.append(pr)
        return out

    def _live_members(self):
        """Live (non-zombie) processes below us or in one of our children's sessions."""
        sids = self._sids()
        found = {pr.pid for pr in self._live_descendants()}
        found |= {pr.pid for pr in Proc.all() if pr.sid in sids and pr.state != "Z" and pr.pid != os.getpid()}
        return sorted(found)

    def _reap(self):
        """Reap zombie orphans handed to us as subreaper; our own Popen children
        are left to Popen, so it keeps their exit status."""
        ours = {p.pid for _, p in self._started}
        for _, p in self._started:
            p.poll()
        me = os.getpid()
        for pr in Proc.all():
            if pr.ppid == me and pr.state == "Z" and pr.pid not in ours:
                try:
                    os.waitpid(pr.pid, os.WNOHANG)
                except ChildProcessError:
                    pass

    def _end_session(self, name, popen):
        members = [pr.pid for pr in Proc.all() if pr.sid == popen.pid and pr.state != "Z"]
        if popen.poll() is None and popen.pid not in members:
            members.append(popen.pid)
        if members:
            self._end_pids(name, members)
        popen.poll()

    def _end_pids(self, what, pids, timeout=3.0):
        if self.verbose:
            print(f"      session: ending {what}: {[(p, Proc.cmdline(p)) for p in pids]}", flush=True)
        for pid in pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

        def alive():
            self._reap()
            live = {pr.pid for pr in Proc.all() if pr.state != "Z"}
            return [p for p in pids if p in live]

        end = time.monotonic() + timeout
        left = alive()
        while left and time.monotonic() < end:
            time.sleep(0.05)
            left = alive()
        for pid in left:
            print(f"      session: SIGKILL {pid} {Proc.cmdline(pid)} ({what} ignored SIGTERM)",
                  file=sys.stderr, flush=True)
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 2.0
        while alive() and time.monotonic() < end:
            time.sleep(0.05)
