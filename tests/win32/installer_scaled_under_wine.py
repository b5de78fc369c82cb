#!/usr/bin/python3
"""The installer under Wine at 100 % and 150 %, as a user goes through it, on an X server of the
test's own: its manifest declares it drawn at the screen's scale, and so is every page, its texts
whole (each program's name on one line), the welcome and finish pages' picture the one made for
that scale, shown as it was made, and the component list's check boxes of that scale. It then
installs, and is uninstalled.

The prefix is the test's own, whose scale the test changes. What the pages show is read from
outside by a helper (read_installer.exe); the pictures are compared with the screen's pixels.
With KELPO_INSTALLER_SCREENSHOTS naming a folder, the screen of each page is kept there, as
SCALE-PAGE.png.

    usage: installer_scaled_under_wine.py WINE_RUN SETUP_EXE READ_INSTALLER_EXE PICTURES PREFIX
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from kelpo_window import (TPrivateDisplay, set_screen_scale, windows_path,  # noqa: E402
                          wine_environment)
import unittest_main  # noqa: E402

WINE_RUN, SETUP, READ, PICTURES, PREFIX = (os.path.abspath(a) for a in sys.argv[1:6])

# The screen's dots per inch, and the scale of the pictures made for it.
SCALES = ((96, 100), (144, 150))
SCREEN = (1600, 1200)
# The installer's buttons, and the ids its welcome and finish pages give their picture.
NEXT = "1"
PICTURE = 1200
# The page's list of check boxes, and the text that describes the item chosen in it.
DESCRIPTION = 1043


def scaled(design_pixels, scale):
    return (design_pixels * scale + 50) // 100


def read_installer(env, *arguments):
    """What the helper finds, run in the environment given."""
    # Through files, read once the helper has ended: a Wine service that it happens to start
    # inherits its output and outlives it, and a pipe would be read until it ends.
    with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
        done = subprocess.run([WINE_RUN, READ, *arguments], stdin=subprocess.DEVNULL,
                              stdout=output, stderr=errors, timeout=120, env=env)
        output.seek(0)
        errors.seek(0)
        if done.returncode != 0:
            raise AssertionError(f"read_installer {' '.join(arguments)}: exit code "
                                 f"{done.returncode}: {errors.read().decode(errors='replace')}")
        return output.read().decode().replace("\r\n", "\n")


class TInstaller:
    """kelpo-setup.exe, shown on the display given, and the helper that reads and drives it."""

    def __init__(self, display):
        self.env = wine_environment(PREFIX, display)
        self.display = display
        self.process = subprocess.Popen([WINE_RUN, SETUP], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=dict(self.env, KELPO_WINE_TIMEOUT="240"),
                                        start_new_session=True)

    def read(self, *arguments):
        return read_installer(self.env, *arguments)

    def page(self):
        """What the page shows: the dots per inch, the controls by id (the installer's window's
        and the page's, a page's after its window's of the same id), and what was measured of
        their texts, pictures and check boxes."""
        found = {"Control": {}, "Text": {}, "Picture": {}, "CheckItem": []}
        for line in self.read("page").splitlines():
            kind, *fields = line.split("|")
            if kind == "Dpi":
                found["Dpi"] = int(fields[0])
            elif kind == "Page":
                found["PageSize"] = [int(n) for n in fields]
            elif kind == "Control":
                found["Control"][int(fields[1])] = {
                    "class": fields[0], "bounds": [int(n) for n in fields[2].split(",")],
                    "shows": fields[3] == "1", "text": "|".join(fields[4:]).replace("\\r\\n", "\n")}
            elif kind == "Text":
                found["Text"][int(fields[0])] = [int(n) for n in fields[1:]]
            elif kind == "Picture":
                found["Picture"][int(fields[0])] = (fields[1] == "1",
                                                    [int(n) for n in fields[2].split(",")])
            elif kind == "CheckItem":
                found["CheckItem"].append((fields[0], *(int(n) for n in fields[1:])))
        return found

    def screen(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=60)

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
        self.process.wait(timeout=30)


def differing_pixels(one, other):
    """How many pixels of two pictures of one size differ."""
    done = subprocess.run(["compare", "-metric", "AE", one, other, "null:"],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return int(float(done.stderr.decode().split()[0]))


def cropped(picture, bounds, path):
    left, top, width, height = bounds
    subprocess.run(["convert", picture, "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                    path], stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=60)
    return path


class InstallerScaledUnderWine(unittest.TestCase):
    def setUp(self):
        for tool in ("import", "compare", "convert"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed (imagemagick)")
        self.folder = tempfile.mkdtemp(prefix="kelpo-installer-scaled-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.kept = os.environ.get("KELPO_INSTALLER_SCREENSHOTS")

    def keep(self, installer, dots_per_inch, name):
        """The screen now, kept where asked for; its path."""
        path = os.path.join(self.folder, f"{dots_per_inch}-{name}.png")
        installer.screen(path)
        if self.kept:
            os.makedirs(self.kept, exist_ok=True)
            shutil.copy(path, self.kept)
        return path

    def test_manifest_declares_the_installer_drawn_at_the_screens_scale(self):
        # On the display, as the prefix was made for.
        with TPrivateDisplay(SCREEN) as display:
            manifest = read_installer(wine_environment(PREFIX, display), "manifest",
                                      windows_path(SETUP))
        aware = re.search(r"<dpiAware[^>]*>([^<]*)</dpiAware>", manifest)
        self.assertIsNotNone(aware, manifest)
        self.assertEqual(aware.group(1).strip().lower(), "true")

    def test_every_page_is_drawn_at_the_screens_scale(self):
        with TPrivateDisplay(SCREEN) as display:
            for dots_per_inch, scale in SCALES:
                with self.subTest(dpi=dots_per_inch):
                    set_screen_scale(WINE_RUN, PREFIX, dots_per_inch, display)
                    installer = TInstaller(display)
                    try:
                        self.go_through(installer, dots_per_inch, scale)
                    finally:
                        installer.close()
                    self.uninstall(display)

    def go_through(self, installer, dots_per_inch, scale):
        page = installer.page()
        self.assertEqual(page["Dpi"], dots_per_inch)
        self.check_picture(installer, page, dots_per_inch, scale, "welcome")
        self.check_texts(page)
        for name in ("terms", "users", "folder"):
            installer.read("click", NEXT)
            self.keep(installer, dots_per_inch, name)
            self.check_texts(installer.page())

        installer.read("click", NEXT)
        page = installer.page()
        self.check_check_boxes(page, scale)
        for item in range(len(page["CheckItem"])):
            installer.read("select", str(item))
            self.keep(installer, dots_per_inch, f"components-{item}")
            page = installer.page()
            self.assertTrue(page["Control"][DESCRIPTION]["text"])
            self.check_texts(page)

        # Installs, and shows the finish page, whose box would start Kelpo.
        installer.read("click", NEXT)
        installer.read("uncheck")
        page = installer.page()
        self.check_picture(installer, page, dots_per_inch, scale, "finish")
        self.check_texts(page)
        installer.read("click", NEXT)
        self.assertEqual(installer.process.wait(timeout=60), 0)

    def check_picture(self, installer, page, dots_per_inch, scale, name):
        """The page's picture: the one made for the scale, at its own size, every pixel of it
        that the page shows as it was made; what the page leaves out of it, below its bottom
        edge, is white, with nothing of the drawing."""
        shown, bounds = page["Picture"][PICTURE]
        self.assertTrue(shown)
        self.assertEqual(bounds[2:], [scaled(164, scale), scaled(314, scale)])
        screen = self.keep(installer, dots_per_inch, name)
        made = os.path.join(PICTURES, f"welcome-{scale}.bmp")
        top = page["Control"][PICTURE]["bounds"][1]
        shown_height = min(bounds[3], page["PageSize"][1] - top)
        self.assertEqual(differing_pixels(
            cropped(screen, [bounds[0], bounds[1], bounds[2], shown_height],
                    os.path.join(self.folder, "shown.png")),
            cropped(made, [0, 0, bounds[2], shown_height],
                    os.path.join(self.folder, "made.png"))), 0)
        if shown_height < bounds[3]:
            left_out = cropped(made, [0, shown_height, bounds[2], bounds[3] - shown_height],
                               os.path.join(self.folder, "left-out.png"))
            white = os.path.join(self.folder, "white.png")
            subprocess.run(["convert", left_out, "-fill", "white", "-colorize", "100", white],
                           stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=60)
            self.assertEqual(differing_pixels(left_out, white), 0)

    def check_texts(self, page):
        """Each text that shows fits its control, wrapped where the control wraps it; a line
        that names a program fits the control's width unwrapped, which no line break parts."""
        for control, (width, height, room_width, room_height, *lines) in page["Text"].items():
            text = page["Control"][control]["text"]
            with self.subTest(text=text):
                self.assertLessEqual(width, room_width)
                self.assertLessEqual(height, room_height)
                for line, line_width in zip(text.split("\n"), lines):
                    if ".exe" in line:
                        self.assertLessEqual(line_width, room_width, line)

    def check_check_boxes(self, page, scale):
        """Each item's text begins after a check box of the scale's size and ends within the
        list, on lines high enough for the box."""
        items = page["CheckItem"]
        self.assertEqual([item[0] for item in items],
                         ["Quillmesh Kelpo", "Open .pcf files with Kelpo"])
        box = scaled(16, scale)
        for name, left, right, list_width, _ in items:
            with self.subTest(item=name):
                self.assertGreaterEqual(left, box)
                self.assertLess(left, box + scaled(8, scale))
                self.assertLessEqual(right, list_width)
        self.assertGreaterEqual(items[1][4] - items[0][4], box)

    def uninstall(self, display):
        done = subprocess.run([WINE_RUN, r"C:\Program Files\Quillmesh Kelpo\uninstall.exe", "/S"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=180,
                              env=wine_environment(PREFIX, display))
        self.assertEqual(done.returncode, 0)


if __name__ == "__main__":
    unittest_main.main([])
