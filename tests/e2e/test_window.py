#!/usr/bin/python3
"""End-to-end: the main window's title, icon, layout, About box and Exit.

Starts the real program in a private X session, reads the window back through
AT-SPI and its X properties, clicks through Help > About Quillmesh and Exit
with real X input.
Prints PASS/FAIL per check; exit status 0 only if all of them pass.

    usage: test_window.py KELPO_BINARY
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from driver import DriveError, image_colours, run_from_command_line  # noqa: E402
from test_round_trip import DESIGN, Kelpo  # noqa: E402

FORM = DESIGN
TITLE = FORM.title
NOTICE = "Kelpo101"
TOLERANCE = 2  # pixels
ABOUT = FORM.about
KINDS = {"label": "label", "image": "image", "field": "text", "button": "button", "group": "group",
         "progress": "progress"}


def kind_of(control):
    return KINDS[control.kind]


# Panel1 is the container of Originalseed; it also holds the caption label.
PANEL1 = FORM.widgets["Panel1"].bounds
PANEL1_CAPTION = FORM.widgets["Label3"].caption
# Layout of the form, in client coordinates of the central area: every control that lies there
# but the panel, and the field in the panel.
# control: (accessible name, role kind, left, top, width, height)
LAYOUT = {w.name: (w.accessible_name, kind_of(w), *FORM.client_bounds(w))
          for w in FORM.controls()
          if (w.container is None and w.name != "Panel1") or w.name == "Originalseed"}
HIDDEN_AT_START = {"ProgressBar1"}
REFERENCE = "SeedButton"


def roles(d, kind):
    P = d.P
    return {
        "label": (P.ROLE_LABEL,),
        "image": (P.ROLE_IMAGE, P.ROLE_ICON),
        # a QLabel shows up as an image only while it holds a picture
        "picture label": (P.ROLE_IMAGE, P.ROLE_ICON, P.ROLE_LABEL),
        "text": (P.ROLE_TEXT, P.ROLE_ENTRY),
        "button": (P.ROLE_PUSH_BUTTON,),
        "radio": (P.ROLE_RADIO_BUTTON,),
        "group": (P.ROLE_PANEL, P.ROLE_GROUPING) if hasattr(P, "ROLE_GROUPING") else (P.ROLE_PANEL,),
        "progress": (P.ROLE_PROGRESS_BAR,),
    }[kind]


def close_enough(got, want):
    return all(abs(g - w) <= TOLERANCE for g, w in zip(got, want))


def check_layout(c, d, main, tmp):
    """Each control's window-relative rectangle against the form, offset by the central area."""
    found = {}
    for ctl, (name, kind, *_rest) in LAYOUT.items():
        # Find pictures by name whatever their role, then check the role: a
        # picture label that lost its picture is reported, not just missed.
        look_for = "picture label" if kind == "image" else kind
        try:
            found[ctl] = d.find(name, roles(d, look_for), root=main.acc, timeout=5)
        except DriveError as e:
            c.check(f"{ctl}: found as {kind} '{name}'", False, str(e))
            continue
        role = found[ctl].getRole()
        c.check(f"{ctl}: found as {kind} '{name}'", role in roles(d, kind), found[ctl].getRoleName())

    ref = found.get(REFERENCE)
    if ref is None:
        c.check("layout: reference control to place the central area", False, REFERENCE)
        return found
    rx, ry, _, _ = d.extents_in(ref, main)
    off = (rx - LAYOUT[REFERENCE][2], ry - LAYOUT[REFERENCE][3])
    c.note(f"central area origin from {REFERENCE}: {off}")

    # Cross-check the origin with the central widget itself and the menu bar.
    central = ref.parent
    cx, cy, _, _ = d.extents_in(central, main)
    c.check("layout: central area origin agrees with the central widget's position",
            close_enough(off, (cx, cy)), f"from {REFERENCE} {off}, widget at {(cx, cy)}")
    bar = d.P.findDescendant(main.acc, lambda a: a is not None and a.getRole() == d.P.ROLE_MENU_BAR)
    if c.check("layout: the window has a menu bar", bar is not None):
        bx, by, bw, bh = d.extents_in(bar, main)
        c.check("layout: menu bar at the top, central area right below it",
                close_enough((bx, by), (0, 0)) and close_enough(off, (0, by + bh)),
                f"menu bar {bx},{by} {bw}x{bh}; central area at {off}")

    shot = os.path.join(tmp, "window.png")

    def rect_check(label, acc, want, grows=False):
        """grows: a label sizes itself to its text, from where it stands: the
        form's width is the least it may have."""
        x, y, w, h = d.extents_in(acc, main)
        got = (x - off[0], y - off[1], w, h)
        if grows:
            ok = close_enough((got[0], got[1], got[3]), (want[0], want[1], want[3])) and w >= want[2] - TOLERANCE
            what = f"{label}: at {want[0]},{want[1]} at least {want[2]}x{want[3]}"
        else:
            ok = close_enough(got, want)
            what = f"{label}: at {want[0]},{want[1]} {want[2]}x{want[3]}"
        c.check(what, ok, f"got {got[0]},{got[1]} {got[2]}x{got[3]}")

    def picture_check(label, acc):
        """The picture is on the screen: its area holds more than a plain background."""
        rect = d.extents_in(acc, main)
        seen = []

        def painted():
            seen[:] = [image_colours(d.screenshot(shot, main), rect)]
            return seen[0] > 2
        try:
            d.wait(painted, 3, f"'{acc.name}' to be painted")
        except DriveError:
            pass
        c.check(f"{label}: picture is drawn", seen and seen[0] > 2, f"{seen[0] if seen else '?'} colours")

    unseen = []
    for ctl, (name, kind, *want) in LAYOUT.items():
        acc = found.get(ctl)
        if acc is None:
            continue
        if ctl in HIDDEN_AT_START:
            c.check(f"{ctl}: hidden at start", not d.is_showing(acc), ",".join(sorted(d.states(acc))))
        elif d.is_showing(acc):
            rect_check(ctl, acc, want, grows=(kind == "label"))
            if kind == "image":
                picture_check(ctl, acc)
        else:
            unseen.append(ctl)

    seed_name = found.get("Originalseed")
    if seed_name is not None:
        panel = seed_name.parent
        rect_check("Panel1 (holding Originalseed)", panel, PANEL1)
        caption = d.P.findDescendant(panel, lambda a: a is not None and a.name == PANEL1_CAPTION
                                     and a.getRole() == d.P.ROLE_LABEL)
        c.check(f"Panel1 holds the label '{PANEL1_CAPTION}'", caption is not None and d.is_showing(caption))

    # The arrow images depend on the chosen function: pick each and look again.
    if unseen:
        c.note(f"not showing at start: {', '.join(unseen)}")
    for function in ("Encode", "Decode"):
        if not unseen:
            break
        radio = d.find(function, roles(d, "radio"), root=main.acc, timeout=5)
        d.click(radio, window=main)
        d.wait(lambda: d.is_checked(radio), 5, f"'{function}' checked")
        for ctl in list(unseen):
            acc = found[ctl]
            if d.is_showing(acc):
                rect_check(f"{ctl} (after {function})", acc, LAYOUT[ctl][2:])
                picture_check(f"{ctl} (after {function})", acc)
                unseen.remove(ctl)
    for ctl in unseen:
        c.check(f"{ctl}: showing in Encode or Decode mode", False)
    return found


def startup_wm_class():
    """The window class by which the desktop entry claims the window."""
    entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                         "linux", "kelpo.desktop.in")
    with open(entry) as f:
        return next(line.split("=", 1)[1].strip() for line in f if line.startswith("StartupWMClass="))


# The sizes task bars, docks and window switchers take at 100 % and 200 %.
TASK_BAR_ICON_SIZES = {16, 32, 48, 64}


def check_identity(c, d, main):
    """The window carries Kelpo's icon and the class its desktop entry names."""
    icons = d.x_icons(main.wid)
    sizes = {(width, height) for width, height, _ in icons}
    c.check("_NET_WM_ICON is set", bool(icons))
    c.check("_NET_WM_ICON holds square icons at the task bars' sizes",
            {(size, size) for size in TASK_BAR_ICON_SIZES} <= sizes
            and all(width == height for width, height in sizes), repr(sorted(sizes)))
    for width, height, pixels in icons:
        opaque = sum(1 for pixel in pixels if pixel >> 24 == 0xFF)
        c.check(f"the {width}x{height} icon is a drawing, partly opaque",
                0 < opaque < width * height, f"{opaque} of {width * height} pixels opaque")
    wm_class = [value.strip('"') for value in d.x_property(main.wid, "WM_CLASS", "8s")]
    c.check(f"WM_CLASS names the desktop entry's class '{startup_wm_class()}'",
            startup_wm_class() in wm_class, repr(wm_class))


def drive(c, d, s, tmp):
    main = d.window(TITLE, timeout=15)
    c.equal("title (X window name)", d.x_title(main.wid), TITLE)
    c.equal("title (AT-SPI frame name)", main.acc.name, TITLE)
    check_identity(c, d, main)

    check_layout(c, d, main, tmp)

    about = next(item["caption"] for item in FORM.menu["items"] if item["name"] == "About1")
    d.choose_menu(FORM.menu["caption"].replace("&", ""), about, main)
    box = d.message_box(NOTICE)
    texts = box.texts()
    c.check(f"About box captioned '{NOTICE}' shows the About text, spaces included",
            ABOUT in texts, repr(texts))
    c.check("About box has an OK button", "OK" in box.buttons(), repr(box.buttons()))
    box.press("OK")
    c.check("About box closed with OK", not box.is_open())

    c.check("program still running before Exit", s.app_running())
    Kelpo(d, main).exit(c)


if __name__ == "__main__":
    sys.exit(run_from_command_line("window", drive, __doc__))
