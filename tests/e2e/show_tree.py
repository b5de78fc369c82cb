#!/usr/bin/python3
"""Start the program in a private GUI session and print its AT-SPI tree.

Each line: role 'name' [states] (x,y wxh relative to the window) text=...
Use it to see what names, roles and geometry the end-to-end tests can rely on.

    usage: show_tree.py KELPO_BINARY [WINDOW_TITLE]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import described_window  # noqa: E402
from driver import DriveError, Driver  # noqa: E402
from gui_session import GuiSession  # noqa: E402

SHOWN_STATES = ("enabled", "sensitive", "showing", "focused", "checked", "editable", "read only")


def describe(d, acc, origin):
    st = d.states(acc)
    line = f"{acc.getRoleName()} {acc.name!r} [{','.join(s for s in SHOWN_STATES if s in st)}]"
    try:
        x, y, w, h = d.extents(acc)
        line += f" ({x - origin[0]},{y - origin[1]} {w}x{h})"
    except NotImplementedError:
        pass
    try:
        line += f" text={acc.queryText().getText(0, -1)!r}"
    except NotImplementedError:
        pass
    return line


def dump(d, acc, origin, depth=0, limit=400):
    print("  " * depth + describe(d, acc, origin))
    for i in range(min(acc.childCount, limit)):
        child = acc.getChildAtIndex(i)
        if child is not None:
            dump(d, child, origin, depth + 1)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    title = sys.argv[2] if len(sys.argv) > 2 else described_window.of_build(binary).title
    with GuiSession([binary], cwd=os.path.dirname(binary)) as s:
        d = Driver(s)
        try:
            win = d.window(title, timeout=15)
            x, y, w, h = win.geometry()
            print(f"# X window 0x{win.wid:x} at {x},{y} {w}x{h}, title {d.x_title(win.wid)!r}")
            dump(d, d.app_accessible(), (x, y))
        except DriveError as e:
            print(f"error: {e}; open windows: {d.open_toplevels()}", file=sys.stderr)
            return 1
        finally:
            d.close()
    return 0 if s.clean else 1


if __name__ == "__main__":
    sys.exit(main())
