#!/usr/bin/python3
"""End-to-end: the program started with a difference file, as a file manager starts it.

In a fresh temp dir this writes Desktop/seed.obj and Desktop/robot.pcf (the
difference between seed.obj and a modified figure, made here by the format's
own rule), starts `kelpo /path/to/Desktop/robot.pcf` in the temp dir, and
checks, like a person looking at the window, that Decode is selected, Original
Seed File shows seed.obj and the figure field is robot.obj beside robot.pcf.
Then Seed File, where the bare name seed.obj is the one beside robot.pcf: the
dialog opens in that folder, not in the program's working folder. Convert ->
"Conversion Complete", and robot.obj must be the modified figure; the user's
settings folder holds nothing. Exit -> 0.

    usage: test_open_file.py KELPO_BINARY
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from driver import run_from_command_line  # noqa: E402
from test_round_trip import TITLE, Kelpo, expect_notice, read_bytes  # noqa: E402

SEED = b"# seed\nv 0.1 0.2 0.3\nv 1.0 2.0 3.0\nf 1 2 3\n"
FIGURE = b"# seed\nv 0.1 0.25 0.3\nv 1.0 2.0 3.5\nf 1 2 3\ng hat\n"


def difference(seed, figure, seed_name):
    """A .pcf as Encode writes it: header, then seed byte - figure byte + 127 per position."""
    blocks = (len(figure) + 9999) // 10000
    count = bytes([blocks // 1000, blocks // 100 % 10, blocks // 10 % 10, blocks % 10])
    header = b"PCF1.0" + count + b"PCF file created by Quillmesh Kelpo from Wog.\r" + seed_name + b"\r\x1a"
    length = max(len(seed), len(figure))
    pad = lambda data, p: data[p] if p < len(data) else 13  # noqa: E731
    return header + bytes(pad(seed, p) - pad(figure, p) + 127 for p in range(length))


def prepare(tmp):
    folder = os.path.join(tmp, "Desktop")
    os.mkdir(folder)
    with open(os.path.join(folder, "seed.obj"), "wb") as f:
        f.write(SEED)
    with open(os.path.join(folder, "robot.pcf"), "wb") as f:
        f.write(difference(SEED, FIGURE, b"seed.obj"))
    return [os.path.join(folder, "robot.pcf")]


def drive(c, d, s, tmp):
    main = d.window(TITLE, timeout=15)
    k = Kelpo(d, main)
    tmp = os.path.join(tmp, "Desktop")
    figure = os.path.join(tmp, "robot.obj")
    decode = d.find("Decode", d.P.ROLE_RADIO_BUTTON, root=main.acc)
    c.check("Decode is selected", d.wait(lambda: d.is_checked(decode), 5, "Decode checked"))
    c.equal("the difference file path is the one given", d.wait_text(k.diff_path, os.path.join(tmp, "robot.pcf")),
            os.path.join(tmp, "robot.pcf"))
    c.equal("Original Seed File shows the recorded name", d.wait_text(k.original_seed, "seed.obj"), "seed.obj")
    c.equal("the figure is named after the difference file", d.wait_text(k.figure_path, figure), figure)
    c.check("no box is open (robot.obj does not exist yet)", k.only_main_open(), repr(d.open_toplevels()))

    k.choose("Seed File", "seed.obj")
    seed = os.path.join(tmp, "seed.obj")
    c.equal("Seed File opened beside the difference file", d.wait_text(k.seed_path, seed), seed)
    k.press("Convert")
    expect_notice(c, d, "Conversion Complete", "Decode")
    c.check("robot.obj is the modified figure", os.path.isfile(figure) and read_bytes(figure) == FIGURE)
    settings = s.env["XDG_CONFIG_HOME"]
    c.equal("nothing written to the user's settings folder", sorted(os.listdir(settings)), [])
    k.exit(c)


if __name__ == "__main__":
    sys.exit(run_from_command_line("open_file", drive, __doc__, prepare=prepare))
