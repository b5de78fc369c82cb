"""The Windows window under Wine, read and driven through window messages, for the tests.

A helper program (drive_window.exe) reads the controls, presses buttons and keys, answers the
message boxes and fills in the open dialog, as a person would. Every Wine run is time-limited by
wine-run, so a box nobody expects ends the test instead of hanging it.
"""

import os
import subprocess
import tempfile
import urllib.parse

# What the window says of itself, besides its controls.
WINDOW_FINDINGS = ("Caption", "ScrollBars", "TabOrder", "Focus", "Hints", "Dpi", "Client",
                   "LineHeight", "CaptionSize", "LabelledBy", "Window", "WorkArea")


def wine_environment(prefix=None, display=None):
    """The test's environment for wine-run, in the prefix it picks or the one given, drawn
    nowhere or on the X display given."""
    environment = dict(os.environ)
    if prefix:
        environment["KELPO_WINEPREFIX"] = prefix
    if display:
        environment["KELPO_WINE_DISPLAY"] = display
    return environment


class TPrivateDisplay:
    """An X server of the test's own, in memory, of the screen's size (width, height), whose free
    area leaves out a task bar of the height given along the bottom, as a desktop's panel does
    (_NET_WORKAREA); its number is known once it takes clients."""

    def __init__(self, screen, task_bar=0):
        self.screen = screen
        self.task_bar = task_bar

    def __enter__(self):
        read, write = os.pipe()
        width, height = self.screen
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.wait(timeout=30)
            raise RuntimeError(f"Xvfb ended with {self.server.returncode}")
        display = ":" + number
        if self.task_bar:
            subprocess.run(["xprop", "-root", "-format", "_NET_WORKAREA", "32c", "-set",
                            "_NET_WORKAREA", f"0, 0, {width}, {height - self.task_bar}"],
                           env=dict(os.environ, DISPLAY=display), stdin=subprocess.DEVNULL,
                           check=True, timeout=30)
        return display

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait(timeout=30)


def set_screen_scale(wine_run, prefix, dots_per_inch, display):
    """The prefix's screen scale, as the programs started next see it: the Wine server, which
    keeps the scale its desktop started with, is ended, and wine-run starts it anew."""
    subprocess.run([wine_run, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", str(dots_per_inch), "/f"],
                   env=wine_environment(prefix, display), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=120)
    for server in ("-k", "-w"):
        subprocess.run(["wineserver", server], env=dict(os.environ, WINEPREFIX=prefix),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)


def windows_places(wine_run, drive, env=None):
    """Where the Windows window makes each control, by name, at 100 %: its bounds in the client
    area of the window that holds it, as the window's own rule places it."""
    done = subprocess.run([wine_run, drive, "places"], stdin=subprocess.DEVNULL,
                          capture_output=True, check=True, timeout=120, env=env)
    places = {}
    for line in done.stdout.decode().splitlines():
        name, bounds = line.split("|")
        places[name] = tuple(int(n) for n in bounds.split(","))
    return places


def windows_path(path):
    """The path as the Wine program sees it: the Linux root is drive Z:."""
    return "Z:" + path.replace("/", "\\")


class TKelpo:
    """One kelpo.exe under Wine, and the helper that reads and drives it, both run by wine_run
    in the environment given (by default the test's own)."""

    def __init__(self, wine_run, kelpo, drive, *arguments, env=None):
        self.wine_run = wine_run
        self.drive_window = drive
        self.env = dict(os.environ if env is None else env)
        self.process = subprocess.Popen([wine_run, kelpo, *arguments], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=dict(self.env, KELPO_WINE_TIMEOUT="200"),
                                        start_new_session=True)

    def drive(self, *arguments):
        # The output goes through files, which are read once the helper has ended: a Wine
        # service it happens to start (the desktop, when it is the first program to need one)
        # inherits them and outlives it, and a pipe would be read until the service ends.
        with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
            # Wine's own errors too, which only a failure shows: the helper's output is its own.
            done = subprocess.run([self.wine_run, self.drive_window, *arguments],
                                  stdin=subprocess.DEVNULL, stdout=output, stderr=errors,
                                  timeout=90, env=dict(self.env, KELPO_WINEDEBUG="-all,err+all"))
            output.seek(0)
            errors.seek(0)
            if done.returncode != 0:
                raise AssertionError(f"drive_window {' '.join(arguments)} exited with "
                                     f"{done.returncode}: "
                                     f"{errors.read().decode(errors='replace').strip()}")
            return output.read().decode().replace("\r\n", "\n")

    def state(self):
        """Each control by name: enabled, visible, checked, bounds and text; and what the window
        says of itself, each finding a list (CaptionSize and LabelledBy a list per control)."""
        controls = {}
        for line in self.drive("state").splitlines():
            name, *fields = line.split("|")
            if name in ("CaptionSize", "LabelledBy"):
                controls.setdefault(name, {})[fields[0]] = fields[1:]
            elif name in WINDOW_FINDINGS:
                controls[name] = fields
            else:
                enabled, visible, checked, bounds, text = fields[:4] + ["|".join(fields[4:])]
                controls[name] = {"enabled": enabled == "1", "visible": visible == "1",
                                  "checked": checked == "1",
                                  "bounds": tuple(int(n) for n in bounds.split(",")),
                                  "text": text}
        return controls

    def findings(self, *arguments):
        found = {}
        for line in self.drive(*arguments).splitlines():
            key, _, value = line.partition("|")
            found[key] = value
        return found

    def click(self, name):
        self.drive("click", name)

    def encode_with(self, seed, figure):
        """Encode picked, the seed and the figure chosen through their dialogs, as a user does."""
        self.click("EncodeItem")
        self.click("SeedButton")
        self.open(seed)
        self.click("TransferButton")
        self.open(figure)

    def box(self, answer):
        """The message box that is up, answered."""
        return self.findings("box", answer)

    def open(self, path):
        """The open dialog that is up, given a path; an empty one cancels it."""
        return self.findings("open", urllib.parse.quote(path, safe=""))

    def close(self):
        if self.process.poll() is None:
            self.drive("close")
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, 9)
            self.process.wait()
            raise
