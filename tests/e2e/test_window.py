#!/usr/bin/python3
"""End-to-end: the main window's title, layout, About box and Exit.

Starts the real program in a private X session, reads the window back through
AT-SPI, clicks through Help > About Quillmesh and Exit with real X input.
Prints PASS/FAIL per check; exit status 0 only if all of them pass.

    usage: test_window.py KELPO_BINARY
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from driver import Checks, DriveError, Driver, wait_for  # noqa: E402
from gui_session import GuiSession, SessionError  # noqa: E402

TITLE = "Quillmesh Kelpo 1.01"
NOTICE = "Kelpo101"
TOLERANCE = 2  # pixels

# Layout of the form, in client coordinates of the central area:
# control: (accessible name, role kind, left, top, width, height)
LAYOUT = {
    "Label1": ("Kelpo 1.01", "label", 200, 16, 118, 29),
    "Label2": ("Original Seed File", "label", 177, 347, 128, 29),
    "Logo": ("Quillmesh logo", "image", 32, 8, 153, 49),
    "UpArrers": ("Decode arrows", "image", 53, 195, 233, 36),
    "DnArrers": ("Encode arrows", "image", 53, 195, 235, 33),
    "SeedFile": ("Seed file path", "text", 32, 130, 273, 21),
    "SeedButton": ("Seed File", "button", 318, 120, 83, 33),
    "TransferButton": ("Figure File", "button", 318, 160, 83, 33),
    "NewFile": ("Figure file path", "text", 32, 170, 273, 21),
    "ConvertButton": ("Convert", "button", 318, 288, 83, 33),
    "ExitButton": ("Exit", "button", 34, 343, 75, 33),
    "Functiongroup": ("Function", "group", 32, 272, 273, 57),
    "DiffFile": ("Difference file path", "text", 33, 234, 273, 21),
    "DifferenceButton": ("Difference File", "button", 320, 224, 81, 33),
    "ProgressBar1": ("Conversion progress", "progress", 33, 200, 273, 25),
    "Originalseed": ("Original seed file name", "text", 48, 80, 129, 21),
}
# Panel1 has no name of its own: it is the container of Originalseed.
PANEL1 = (32, 72, 273, 41)
HIDDEN_AT_START = {"ProgressBar1"}
REFERENCE = "SeedButton"


def roles(d, kind):
    P = d.P
    return {
        "label": (P.ROLE_LABEL,),
        "image": (P.ROLE_IMAGE, P.ROLE_ICON),
        "text": (P.ROLE_TEXT, P.ROLE_ENTRY),
        "button": (P.ROLE_PUSH_BUTTON,),
        "radio": (P.ROLE_RADIO_BUTTON,),
        "group": (P.ROLE_PANEL, P.ROLE_GROUPING) if hasattr(P, "ROLE_GROUPING") else (P.ROLE_PANEL,),
        "progress": (P.ROLE_PROGRESS_BAR,),
    }[kind]


def close_enough(got, want):
    return all(abs(g - w) <= TOLERANCE for g, w in zip(got, want))


def check_layout(c, d, main):
    """Each control's window-relative rectangle against the form, offset by the central area."""
    found = {}
    for ctl, (name, kind, *_rest) in LAYOUT.items():
        try:
            found[ctl] = d.find(name, roles(d, kind), root=main.acc, timeout=5)
            c.check(f"{ctl}: found as {kind} '{name}'", True)
        except DriveError as e:
            c.check(f"{ctl}: found as {kind} '{name}'", False, str(e))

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

    def rect_check(label, acc, want):
        x, y, w, h = d.extents_in(acc, main)
        got = (x - off[0], y - off[1], w, h)
        c.check(f"{label}: at {want[0]},{want[1]} {want[2]}x{want[3]}", close_enough(got, want),
                f"got {got[0]},{got[1]} {got[2]}x{got[3]}")

    unseen = []
    for ctl, (name, kind, *want) in LAYOUT.items():
        acc = found.get(ctl)
        if acc is None:
            continue
        if ctl in HIDDEN_AT_START:
            c.check(f"{ctl}: hidden at start", not d.is_showing(acc), ",".join(sorted(d.states(acc))))
        elif d.is_showing(acc):
            rect_check(ctl, acc, want)
        else:
            unseen.append(ctl)

    panel = found.get("Originalseed")
    if panel is not None:
        rect_check("Panel1 (holding Originalseed)", panel.parent, PANEL1)

    # The arrow images depend on the chosen function: pick each and look again.
    if unseen:
        c.note(f"not showing at start: {', '.join(unseen)}")
    for function in ("Encode", "Decode"):
        if not unseen:
            break
        radio = d.find(function, roles(d, "radio"), root=main.acc, timeout=5)
        d.click(radio, window=main)
        wait_for(lambda: d.is_checked(radio), 5, f"'{function}' checked")
        for ctl in list(unseen):
            acc = found[ctl]
            if d.is_showing(acc):
                rect_check(f"{ctl} (after {function})", acc, LAYOUT[ctl][2:])
                unseen.remove(ctl)
    for ctl in unseen:
        c.check(f"{ctl}: showing in Encode or Decode mode", False)
    return found


def drive(c, d, s):
    main = d.window(TITLE, timeout=15)
    c.equal("title (X window name)", d.x_title(main.wid), TITLE)
    c.equal("title (AT-SPI frame name)", main.acc.name, TITLE)

    check_layout(c, d, main)

    d.choose_menu("Help", "About Quillmesh", main)
    box = d.message_box(NOTICE)
    texts = box.texts()
    c.check(f"About box captioned '{NOTICE}' says 'Version 1.01'",
            any("Version 1.01" in t for t in texts), repr(texts))
    c.check("About box has an OK button", "OK" in box.buttons(), repr(box.buttons()))
    box.press("OK")
    c.check("About box closed with OK", not box.is_open())

    c.check("program still running before Exit", s.app_running())
    d.click(d.find("Exit", roles(d, "button"), root=main.acc), window=main)
    status = d.exit_status(timeout=10)
    c.equal("Exit ends the program with status 0", status, 0)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    c = Checks("test_window")
    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    cwd = tempfile.mkdtemp(prefix="kelpo-e2e-window-", dir=shm)
    s = GuiSession([binary], cwd=cwd)
    try:
        with s:
            d = Driver(s)
            try:
                drive(c, d, s)
            except (DriveError, SessionError) as e:
                c.check("drive completed", False, str(e))
                c.note(f"open windows: {d.open_toplevels() if s.app_running() else 'program ended'}")
                c.note("program output (tail):\n" + s.log_tail())
            finally:
                d.close()
    except SessionError as e:
        c.check("session started", False, str(e))
    c.check("every started process has ended", s.clean, repr(s.leftover))
    shutil.rmtree(cwd, ignore_errors=True)
    return c.summary()


if __name__ == "__main__":
    sys.exit(main())
