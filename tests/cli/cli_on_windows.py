#!/usr/bin/python3
"""kelpo-cli.exe under Wine where Windows differs from Linux: the names Windows keeps for devices,
its standard streams and its help switch.

In every folder, CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name a device, in any case,
with any extension and with spaces before it. Such a name is refused as an input and as an output
with "File access denied", and nothing is written; a name that only begins like one is a file.
'-' reads a pipe and writes one as on Linux, byte for byte, and "/?" asks for the help.

    usage: cli_on_windows.py WINDOWS_CLI WINE_RUN
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from figures import figure_bytes  # noqa: E402
import unittest_main  # noqa: E402

WINDOWS_CLI, WINE_RUN = (os.path.abspath(a) for a in sys.argv[1:3])

# Each kind of device name: the names themselves, in either case, with an extension or two, with
# spaces before the extension, in a folder.
DEVICE_NAMES = ["CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT9", "con", "Nul.pcf",
                "aux.obj", "com5.txt", "nul.tar.gz", "CON ", "aux .pcf", "figures\\LPT3",
                "figures/prn.obj"]
# Names that begin like a device's and are none.
FILE_NAMES = ["console.pcf", "com10.pcf", "nulled.obj", "auxiliary", "lpt0.pcf"]


class TCliOnWindows(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelpo-cli-devices-")
        self.addCleanup(shutil.rmtree, self.folder)
        os.mkdir(os.path.join(self.folder, "figures"))
        for name, seed in (("seed.obj", 1), ("figure.obj", 2)):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(figure_bytes(12000, seed))
        self.run_cli("encode", "seed.obj", "figure.obj", "-o", "figure.pcf")

    def run_cli(self, *arguments):
        done = subprocess.run([WINE_RUN, WINDOWS_CLI, *arguments], cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return done.returncode, done.stdout, done.stderr.replace(b"\r\n", b"\n")

    def listing(self):
        return sorted(os.path.relpath(os.path.join(root, name), self.folder)
                      for root, folders, names in os.walk(self.folder) for name in names + folders)

    def test_a_device_name_is_refused_in_every_role_and_nothing_is_written(self):
        before = self.listing()
        for name in DEVICE_NAMES:
            for role, arguments in (
                    ("difference file made", ["encode", "seed.obj", "figure.obj", "-o", name]),
                    ("figure rebuilt", ["decode", "seed.obj", "figure.pcf", "-o", name, "-f"]),
                    ("seed", ["encode", name, "figure.obj", "-o", "new.pcf"]),
                    ("figure", ["encode", "seed.obj", name, "-o", "new.pcf"]),
                    ("difference file read", ["decode", "seed.obj", name, "-o", "new.obj"]),
                    ("difference file shown", ["info", name])):
                with self.subTest(name=name, role=role):
                    self.assertEqual(self.run_cli(*arguments),
                                     (1, b"", f"kelpo-cli: {name}: File access denied\n".encode()))
                    self.assertEqual(self.listing(), before)

    def test_a_name_that_only_begins_like_a_device_is_a_file(self):
        for name in FILE_NAMES:
            with self.subTest(name=name):
                self.assertEqual(self.run_cli("encode", "seed.obj", "figure.obj", "-o", name),
                                 (0, b"", b""))
                with open(os.path.join(self.folder, name), "rb") as made, \
                        open(os.path.join(self.folder, "figure.pcf"), "rb") as expected:
                    self.assertEqual(made.read(), expected.read())

    def test_pipes_carry_the_files_byte_for_byte_and_slash_question_mark_helps(self):
        with open(os.path.join(self.folder, "figure.pcf"), "rb") as f:
            difference = f.read()
        with open(os.path.join(self.folder, "figure.obj"), "rb") as f:
            figure = f.read()
        piped = subprocess.run([WINE_RUN, WINDOWS_CLI, "encode", "seed.obj", "figure.obj", "-c"],
                               cwd=self.folder, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=120)
        self.assertEqual((piped.returncode, piped.stdout), (0, difference))
        decoded = subprocess.run([WINE_RUN, WINDOWS_CLI, "decode", "seed.obj", "-", "-o", "-"],
                                 cwd=self.folder, input=difference, capture_output=True,
                                 timeout=120)
        self.assertEqual((decoded.returncode, decoded.stdout), (0, figure))
        code, out, err = self.run_cli("/?")
        self.assertEqual((code, err), (0, b""))
        self.assertTrue(out.startswith(b"usage: kelpo-cli encode [OPTION]... SEED FIGURE...\r\n"))


if __name__ == "__main__":
    unittest_main.main([])
