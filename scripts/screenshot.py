#!/usr/bin/python3
"""Take a PNG screenshot of the Kelpo main window, with no display needed.

Starts the program in a private X session (Xvfb + D-Bus + AT-SPI, see
tests/e2e/gui_session.py), waits until its window is up and drawn, saves a
PNG of just that window, closes the program with its Exit button and ends
every process it started.

    usage: scripts/screenshot.py KELPO_BINARY OUT.png

Run with /usr/bin/python3 (Debian's, which has pyatspi).
"""

import os
import shutil
import sys
import tempfile

TESTS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests")
sys.path[:0] = [os.path.join(TESTS, "e2e"), os.path.join(TESTS, "support")]

import described_window  # noqa: E402
from driver import DriveError, Driver, image_colours, png_size  # noqa: E402
from gui_session import GuiSession, SessionError  # noqa: E402


def shoot(d, session, out):
    main = d.window(described_window.of_build(session.app_argv[0]).title, timeout=15)
    # Wait until the last control is drawn: the X window is mapped before Qt
    # paints, the Exit button showing on AT-SPI means the window is laid out.
    exit_button = d.find("Exit", d.P.ROLE_PUSH_BUTTON, root=main.acc, timeout=10)
    d.wait(lambda: d.is_showing(exit_button), 10, "the Exit button to show")
    # ... and that the screen shows more than the background.
    d.wait(lambda: image_colours(d.screenshot(out, main)) > 16, 10, "the window to be painted")
    size = png_size(out)
    d.click(exit_button, window=main)
    status = d.exit_status(timeout=10)
    if status is None:
        session.app.terminate()
    return size, status


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2])
    cwd = tempfile.mkdtemp(prefix="kelpo-screenshot-")
    rc = 1
    try:
        with GuiSession([binary], cwd=cwd) as session:
            d = Driver(session)
            try:
                size, status = shoot(d, session, out)
                print(f"{out}: {size[0]}x{size[1]} PNG; program exit status {status}")
                rc = 0 if status == 0 else 1
            except DriveError as e:
                print(f"screenshot failed: {e}", file=sys.stderr)
                print(session.log_tail(), file=sys.stderr)
            finally:
                d.close()
        if not session.clean:
            print(f"processes left over: {session.leftover}", file=sys.stderr)
            rc = 1
    except SessionError as e:
        print(f"could not start the session: {e}", file=sys.stderr)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)
    return rc


if __name__ == "__main__":
    sys.exit(main())
