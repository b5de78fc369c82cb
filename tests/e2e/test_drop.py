#!/usr/bin/python3
"""End-to-end: files dragged from another program's window and dropped on Kelpo's.

The drag source (the tests' own small Qt program, as a file manager would be)
drags through the X server's drag-and-drop protocol, moved by the mouse through
XTest: seed.obj dropped on the seed field is chosen as with Seed File; robot.pcf
dropped on the logo opens it for Decode, with the question about robot.obj; the
figure dropped on the disabled figure field is refused, and the source is told
so. Every drop is taken as a copy, so no file manager deletes the file.

    usage: test_drop.py KELPO_BINARY   (with KELPO_DRAG_SOURCE naming the drag source)
"""

import contextlib
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from driver import run_from_command_line  # noqa: E402
from test_open_file import FIGURE, SEED, difference  # noqa: E402
from test_round_trip import TITLE, Kelpo  # noqa: E402

SOURCE_TITLE = "Drag source"


def prepare(tmp):
    for name, content in (("seed.obj", SEED), ("robot.obj", FIGURE),
                          ("robot.pcf", difference(SEED, FIGURE, b"seed.obj"))):
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(content)
    return []


@contextlib.contextmanager
def dragged(d, s, path, onto):
    """Drags the file from a fresh drag source onto the centre of the accessible; gives what the
    source was told the drop did. The source runs until the block ends: the target reads the
    dropped names from it after the drop."""
    source = subprocess.Popen([os.environ["KELPO_DRAG_SOURCE"], path], env=s.env,
                              stdout=subprocess.PIPE, text=True)
    try:
        window = d.wait(lambda: d.xdo("search", "--onlyvisible", "--name", f"^{SOURCE_TITLE}$",
                                      check=False).split(), 10, "the drag source's window")[0]
        sx, sy, sw, sh = d.x_geometry(window)
        x, y, w, h = d.extents(onto)
        start, end = (sx + sw // 2, sy + sh // 2), (x + w // 2, y + h // 2)
        d.xdo("mousemove", "--sync", *start)
        d.xdo("mousedown", 1)
        # The drag follows the pointer in steps, as a hand moves it, so that each window on the
        # way is told where it is.
        for step in range(1, 11):
            d.xdo("mousemove", "--sync", start[0] + (end[0] - start[0]) * step // 10,
                  start[1] + (end[1] - start[1]) * step // 10)
            time.sleep(0.05)
        time.sleep(0.2)
        d.xdo("mouseup", 1)
        yield source.stdout.readline().strip()
    finally:
        source.terminate()
        source.wait()


def drive(c, d, s, tmp):
    if not os.access(os.environ.get("KELPO_DRAG_SOURCE", ""), os.X_OK):
        c.check("KELPO_DRAG_SOURCE names the drag source", False, os.environ.get("KELPO_DRAG_SOURCE"))
        return
    main = d.window(TITLE, timeout=15)
    k = Kelpo(d, main)
    seed = os.path.join(tmp, "seed.obj")
    with dragged(d, s, seed, k.seed_path) as told:
        c.equal("seed.obj dropped on the seed field: taken as a copy", told, "copy")
        c.equal("... and chosen as with Seed File", d.wait_text(k.seed_path, seed), seed)

    with dragged(d, s, os.path.join(tmp, "robot.obj"), k.figure_path) as told:
        c.equal("the figure dropped on the figure field while it is off: refused", told, "none")
    c.equal("... and not chosen", d.text(k.figure_path), "")

    logo = d.find("Quillmesh logo", None, root=main.acc)
    pcf = os.path.join(tmp, "robot.pcf")
    with dragged(d, s, pcf, logo) as told:
        c.equal("robot.pcf dropped on the logo: taken as a copy", told, "copy")
        decode = d.find("Decode", d.P.ROLE_RADIO_BUTTON, root=main.acc)
        c.check("... Decode is selected", d.wait(lambda: d.is_checked(decode), 5, "Decode checked"))
    c.equal("... with the difference file", d.wait_text(k.diff_path, pcf), pcf)
    question = d.message_box("Warning")
    c.check("... and the question, as robot.obj exists",
            any("Figure File already exists. Overwrite?" in t for t in question.texts()),
            repr(question.texts()))
    question.press("Yes")
    figure = os.path.join(tmp, "robot.obj")
    c.equal("... and the figure named after it", d.wait_text(k.figure_path, figure), figure)
    for name in ("seed.obj", "robot.obj", "robot.pcf"):
        c.check(f"{name} is still there", os.path.isfile(os.path.join(tmp, name)))
    k.exit(c)


if __name__ == "__main__":
    sys.exit(run_from_command_line("drop", drive, __doc__, prepare=prepare))
