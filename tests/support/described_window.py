"""The window's design, form/window_description.h, as the tests that drive a window read it.

Both windows are built from that description; the build's describe_window program prints it
(tests/support/describe_window.cpp), and these tests take the design from it, never from a copy
of their own.
"""

import json
import os
import subprocess


class Control:
    """One control: its kind, the control it lies in (None for the client area), its bounds
    there, its caption, names and hints, as the description gives them."""

    def __init__(self, fields):
        self.name = fields["name"]
        self.kind = fields["kind"]
        self.container = fields["container"]
        self.bounds = tuple(fields["bounds"])
        self.caption = fields["caption"]
        self.accessible_name = fields["accessible_name"]
        self.hint = fields["hint"]
        self.shown_hint = fields["shown_hint"]
        self.tab_position = fields["tab_position"]
        self.starts_enabled = fields["starts_enabled"]
        self.starts_visible = fields["starts_visible"]

    def text(self):
        """The caption a person reads on it, or None for a control that shows a picture or none."""
        return None if self.kind in ("image", "panel", "progress") else self.caption


class DescribedWindow:
    def __init__(self, design):
        self.version = design["version"]
        self.title = design["title"]
        self.bounds = tuple(design["bounds"])
        self.client = tuple(design["client"])
        self.about = design["about"]
        self.introduction = design["introduction"]
        self.menu = design["menu"]
        self.widgets = {c["name"]: Control(c) for c in design["controls"]}

    def controls(self):
        """Every control, in the order the description lists them."""
        return list(self.widgets.values())

    def client_bounds(self, control):
        """The control's bounds in the client area, through the controls it lies in."""
        x, y, width, height = control.bounds
        while control.container is not None:
            control = self.widgets[control.container]
            x, y = x + control.bounds[0], y + control.bounds[1]
        return x, y, width, height


def build_folder_of(program):
    """The build folder that holds the program: the nearest folder above it with a
    CMakeCache.txt."""
    folder = os.path.dirname(os.path.abspath(program))
    while not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        if os.path.dirname(folder) == folder:
            raise RuntimeError(f"{program} is in no build folder")
        folder = os.path.dirname(folder)
    return folder


def of_build(program, wine_run=None):
    """The design as the build that made the program has it; a Windows build's printer is run
    under wine_run."""
    folder = build_folder_of(program)
    if wine_run:
        command = [wine_run, os.path.join(folder, "tests", "describe_window.exe")]
    else:
        command = [os.path.join(folder, "tests", "describe_window")]
    printed = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, check=True,
                             timeout=120).stdout
    return DescribedWindow(json.loads(printed.decode("utf-8")))
