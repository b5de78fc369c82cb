#!/usr/bin/python3
"""Files dropped on the Windows window under Wine, dragged from a Linux program's window.

Wine hands a drop it gets through the X server's drag-and-drop protocol to the window under the
pointer as WM_DROPFILES, as Windows hands Explorer's. The drag source is the Linux build's own
small window to drag files from, moved by the mouse through XTest on an X server of the test's
own: seed.obj dropped on the seed field is chosen as with Seed File; figure.obj dropped on the
figure field while Figure File is off is not; figure.pcf dropped on the logo opens it for Decode.

    usage: drop_under_wine.py WINE_RUN KELPO_EXE DRIVE_WINDOW_EXE DRAG_SOURCE PREFIX
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from kelpo_window import TKelpo, TPrivateDisplay, windows_path, wine_environment  # noqa: E402
import unittest_main  # noqa: E402

WINE_RUN, KELPO, DRIVE, DRAG_SOURCE, PREFIX = (os.path.abspath(a) for a in sys.argv[1:6])


class DropUnderWine(unittest.TestCase):
    def setUp(self):
        if not shutil.which("xdotool") or not shutil.which("Xvfb"):
            self.skipTest("xdotool and Xvfb are needed to drag")
        self.folder = tempfile.mkdtemp(prefix="kelpo-drop-windows-")
        self.addCleanup(shutil.rmtree, self.folder)
        for name, content in (("seed.obj", b"v 1 2 3\n"), ("figure.obj", b"v 1 2 4\n")):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(content)
        display = self.enterContext(TPrivateDisplay((1600, 1000)))
        self.x_environment = dict(os.environ, DISPLAY=display)
        self.kelpo = TKelpo(WINE_RUN, KELPO, DRIVE, env=wine_environment(PREFIX, display))
        self.addCleanup(self.kelpo.close)
        self.kelpo.state()

    def xdotool(self, *arguments, check=True):
        return subprocess.run(["xdotool", *map(str, arguments)], env=self.x_environment,
                              capture_output=True, text=True, check=check, timeout=30).stdout

    @contextlib.contextmanager
    def dragged(self, name, onto):
        """Drags the file onto the control's middle; gives what the source was told the drop did.
        The source runs until the block ends: the target reads the dropped names from it after
        the drop."""
        source = subprocess.Popen([DRAG_SOURCE, os.path.join(self.folder, name)],
                                  env=self.x_environment, stdout=subprocess.PIPE, text=True)
        try:
            window = None
            for _ in range(100):
                window = self.xdotool("search", "--onlyvisible", "--name", "^Drag source$",
                                      check=False).split()
                if window:
                    break
                time.sleep(0.1)
            geometry = dict(line.split("=", 1) for line in
                            self.xdotool("getwindowgeometry", "--shell", window[0]).split())
            start = (int(geometry["X"]) + int(geometry["WIDTH"]) // 2,
                     int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2)
            end = [int(n) for n in self.kelpo.findings("centre", onto)["Centre"].split(",")]
            self.xdotool("mousemove", "--sync", *start)
            self.xdotool("mousedown", 1)
            for step in range(1, 11):
                self.xdotool("mousemove", "--sync", start[0] + (end[0] - start[0]) * step // 10,
                             start[1] + (end[1] - start[1]) * step // 10)
                time.sleep(0.05)
            time.sleep(0.2)
            self.xdotool("mouseup", 1)
            yield source.stdout.readline().strip()
            # The window has handled the drop once it answers the helper.
            self.kelpo.state()
        finally:
            source.terminate()
            source.wait()

    def test_a_dropped_file_is_chosen_as_with_the_button_of_its_field(self):
        kelpo = self.kelpo
        with self.dragged("seed.obj", "SeedFile") as told:
            self.assertEqual(told, "copy")
        self.assertEqual(kelpo.state()["SeedFile"]["text"], windows_path(self.path("seed.obj")))

        with self.dragged("figure.obj", "NewFile"):
            pass
        self.assertEqual(kelpo.state()["NewFile"]["text"], "", "Figure File is off until Encode")

        kelpo.click("EncodeItem")
        with self.dragged("figure.obj", "TransferButton"):
            pass
        state = kelpo.state()
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path("figure.obj")))
        self.assertEqual(state["DiffFile"]["text"], windows_path(self.path("figure.pcf")))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")

        with self.dragged("figure.pcf", "Logo"):
            pass
        # figure.obj exists: the question, as after Difference File.
        self.assertEqual(kelpo.box("Yes")["Text"], "Figure File already exists. Overwrite?")
        state = kelpo.state()
        self.assertTrue(state["DecodeItem"]["checked"])
        self.assertEqual(state["DiffFile"]["text"], windows_path(self.path("figure.pcf")))
        self.assertEqual(state["Originalseed"]["text"], "seed.obj")

    def path(self, name):
        return os.path.join(self.folder, name)


if __name__ == "__main__":
    unittest_main.main(sys.argv[6:])
