#!/usr/bin/python3
"""End-to-end: the program started with a seed and a figure, and asked about itself.

`kelpo --help` and `--version` answer on the terminal and end, with no display
at all; a wrong start says what is wrong and ends without a window. `kelpo SEED FIGURE` opens the window ready to encode,
both files chosen as with their buttons and the difference file named after the
figure; Convert writes it.

    usage: test_command_line.py KELPO_BINARY
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from driver import run_from_command_line  # noqa: E402
from test_open_file import FIGURE, SEED, difference  # noqa: E402
from test_round_trip import TITLE, Kelpo, expect_notice, read_bytes  # noqa: E402


def starts_that_end_at_once(binary, session_environment):
    """Each start that ends at once: its exit status, its stream and how that begins."""
    no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    no_display["QT_QPA_PLATFORM"] = "xcb"
    failures = []
    for arguments, environment, status, stream, start in (
            (["--help"], no_display, 0, "stdout", "usage: kelpo [FILE.pcf | SEED.obj FIGURE.obj"),
            (["--version"], no_display, 0, "stdout", "kelpo "),
            (["--bogus"], session_environment, 2, "stderr", "kelpo: unknown option '--bogus'"),
            (["a.obj", "b.obj", "c.obj"], session_environment, 2, "stderr",
             "kelpo: too many files")):
        run = subprocess.run([binary, *arguments], env=environment, capture_output=True,
                             text=True, timeout=30)
        text = run.stdout if stream == "stdout" else run.stderr
        if run.returncode != status or not text.startswith(start):
            failures.append(f"{arguments}: exit {run.returncode}, stdout {run.stdout!r}, "
                            f"stderr {run.stderr!r}")
    return failures


def prepare(tmp):
    for name, content in (("seed.obj", SEED), ("robot.obj", FIGURE)):
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(content)
    return [os.path.join(tmp, "seed.obj"), os.path.join(tmp, "robot.obj")]


def drive(c, d, s, tmp):
    failures = starts_that_end_at_once(s.app_argv[0], s.env)
    c.check("--help, --version and a wrong start answer and end", not failures, "; ".join(failures))
    main = d.window(TITLE, timeout=15)
    k = Kelpo(d, main)
    pcf = os.path.join(tmp, "robot.pcf")
    encode = d.find("Encode", d.P.ROLE_RADIO_BUTTON, root=main.acc)
    c.check("Encode is selected", d.wait(lambda: d.is_checked(encode), 5, "Encode checked"))
    c.equal("the seed is the first file", d.wait_text(k.seed_path, os.path.join(tmp, "seed.obj")),
            os.path.join(tmp, "seed.obj"))
    c.equal("the figure is the second", d.wait_text(k.figure_path, os.path.join(tmp, "robot.obj")),
            os.path.join(tmp, "robot.obj"))
    c.equal("the difference file is named after the figure", d.wait_text(k.diff_path, pcf), pcf)
    k.press("Convert")
    expect_notice(c, d, "Conversion Complete", "Encode")
    c.check("robot.pcf is the difference", os.path.isfile(pcf)
            and read_bytes(pcf) == difference(SEED, FIGURE, b"seed.obj"))
    k.exit(c)


if __name__ == "__main__":
    sys.exit(run_from_command_line("command_line", drive, __doc__, prepare=prepare))
