#!/usr/bin/python3
r"""kelpo-cli.exe under Wine where Windows differs from Linux: the names it keeps for devices, the
names it opens otherwise than they are typed, its standard streams and its help switch.

In every folder, each name of Windows' reserved table (as the file layer holds it, printed by
reserved_name_listing.exe) names a device, in any case, with any extension and with spaces
before it. Such a name is refused as an input and as an output with "File access denied", and
nothing is written; a name that only begins like one is a file. Windows drops the dots and
spaces at the end of a path's last name: a seed typed "seed.obj." is seed.obj, recorded so, and
the names derived from a figure or a difference file are those of the file opened; a path that
begins with \\?\ is taken literally. '-' reads a pipe and writes one as on Linux, byte for
byte, and "/?" asks for the help.

    usage: cli_on_windows.py WINDOWS_CLI WINE_RUN RESERVED_NAME_LISTING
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

WINDOWS_CLI, WINE_RUN, RESERVED_NAME_LISTING = (os.path.abspath(a) for a in sys.argv[1:4])


def reserved_names():
    done = subprocess.run([WINE_RUN, RESERVED_NAME_LISTING], stdin=subprocess.DEVNULL,
                          capture_output=True, check=True, timeout=120)
    return done.stdout.decode().split()


# Other spellings of a reserved name that Windows reads as the name: one of them for each name
# in turn, beside the name itself.
SPELLINGS = [str.lower, lambda name: name.lower() + ".pcf", lambda name: name + " .obj",
             lambda name: "figures\\" + name + ".tar.gz", lambda name: "figures/" + name.lower(),
             lambda name: name + "  ", lambda name: "C:" + name]
# Names that begin like a device's, or hold one after their first dot, and are none.
FILE_NAMES = ["console.pcf", "com10.pcf", "nulled.obj", "auxiliary", "conin.pcf",
              "lpt\u00b9\u00b9.pcf", "robot.con", "robot.COM1.pcf"]


def windows_path(path):
    """The path as the Wine program sees it: the Linux root is drive Z:."""
    return "Z:" + path.replace("/", "\\")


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

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def test_a_device_name_is_refused_in_every_role_and_nothing_is_written(self):
        before = self.listing()
        names = reserved_names()
        self.assertIn("COM\u00b9", names)
        spelt = [spelling for index, name in enumerate(names)
                 for spelling in (name, SPELLINGS[index % len(SPELLINGS)](name))]
        for name in spelt:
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

    def test_a_name_is_the_name_windows_opens_without_its_trailing_dots_and_spaces(self):
        difference, figure = self.read("figure.pcf"), self.read("figure.obj")
        for typed in ("seed.obj.", "seed.obj ", "seed.obj. ."):
            with self.subTest(seed=typed):
                # Recorded as seed.obj: the same difference file as from seed.obj itself.
                self.assertEqual(self.run_cli("encode", typed, "figure.obj", "-o", "typed.pcf",
                                              "-f"), (0, b"", b""))
                self.assertEqual(self.read("typed.pcf"), difference)
                self.assertEqual(self.run_cli("decode", typed, "figure.pcf", "-o", "typed.obj",
                                              "-f"), (0, b"", b""))
                self.assertEqual(self.read("typed.obj"), figure)
                self.assertEqual(self.run_cli("encode", typed, "figure.obj", "-o", "seed.obj",
                                              "-f"),
                                 (1, b"", b"kelpo-cli: seed.obj: Output would replace the seed\n"))
        # The derived names are those of the files opened.
        shutil.copy(os.path.join(self.folder, "figure.obj"), os.path.join(self.folder, "robot.obj"))
        self.assertEqual(self.run_cli("encode", "seed.obj", "robot.obj. "), (0, b"", b""))
        self.assertEqual(self.read("robot.pcf"), difference)
        os.remove(os.path.join(self.folder, "robot.obj"))
        self.assertEqual(self.run_cli("decode", "seed.obj", "robot.pcf."), (0, b"", b""))
        self.assertEqual(self.read("robot.obj"), figure)
        self.assertEqual(self.listing(), sorted(
            ["figure.obj", "figure.pcf", "figures", "robot.obj", "robot.pcf", "seed.obj",
             "typed.obj", "typed.pcf"]))

    def test_a_path_that_begins_with_the_literal_prefix_keeps_its_name(self):
        # A file whose name ends in a dot, as Linux holds one, longer than the other seed.
        with open(os.path.join(self.folder, "seed.obj."), "wb") as f:
            f.write(figure_bytes(15000, 3))
        literal = "\\\\?\\" + windows_path(os.path.join(self.folder, "seed.obj."))
        self.assertEqual(self.run_cli("encode", literal, "figure.obj", "-o", "literal.pcf"),
                         (0, b"", b""))
        self.assertEqual(self.run_cli("info", "literal.pcf"),
                         (0, b"seed: seed.obj.\r\nblocks: 2\r\ndata: 15000\r\n", b""))
        self.assertEqual(self.run_cli("decode", literal, "literal.pcf", "-o", "literal.obj"),
                         (0, b"", b""))
        # The figure, and the padding of the longer seed's last block.
        figure = self.read("figure.obj")
        self.assertEqual(self.read("literal.obj")[:len(figure)], figure)
        self.assertEqual(self.run_cli("decode", "seed.obj.", "literal.pcf", "-o", "other.obj"),
                         (1, b"", b"kelpo-cli: seed.obj.: Wrong Seed File\n"))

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
