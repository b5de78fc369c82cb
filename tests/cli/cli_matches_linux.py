#!/usr/bin/python3
"""kelpo-cli.exe under Wine against the Linux kelpo-cli, on the same files.

Both encode the same pairs into byte-identical difference files, each decodes the other's, and
both fail on the same conditions with the same line and leave the folder as it was.

    usage: cli_matches_linux.py LINUX_CLI WINDOWS_CLI WINE_RUN
"""

import os
import pwd
import shutil
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from figures import figure_bytes  # noqa: E402
from scratch import make_scratch  # noqa: E402
import unittest_main  # noqa: E402

LINUX_CLI, WINDOWS_CLI, WINE_RUN = (os.path.abspath(a) for a in sys.argv[1:4])


def snapshot(folder):
    """Every file below the folder and its content."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def unprivileged_user():
    """Permission bits stop nobody who is root: the Linux tool runs as nobody then.

    The user and group to run as, or None when this process is not root."""
    if os.geteuid() != 0:
        return None
    try:
        nobody = pwd.getpwnam("nobody")
        return nobody.pw_uid, nobody.pw_gid
    except KeyError:
        return 65534, 65534


class TCli:
    """One of the two tools, run in a folder as a script would: nothing on standard input."""

    def __init__(self, command, unprivileged):
        self.command = command
        self.unprivileged = unprivileged

    def run(self, folder, arguments):
        user = unprivileged_user() if self.unprivileged else None
        switch = {} if user is None else {"user": user[0], "group": user[1], "extra_groups": []}
        done = subprocess.run(self.command + arguments, cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120, **switch)
        # A Windows console program ends its lines with CR LF.
        return (done.returncode, done.stdout.replace(b"\r\n", b"\n"),
                done.stderr.replace(b"\r\n", b"\n"))


LINUX = TCli([LINUX_CLI], unprivileged=False)
WINDOWS = TCli([WINE_RUN, WINDOWS_CLI], unprivileged=False)
# Set by setUpModule: the Linux tool copied to a folder that the unprivileged user can reach,
# wherever the build lies (a clone in root's home is closed to every other user).
LINUX_UNPRIVILEGED = None


def setUpModule():
    global LINUX_UNPRIVILEGED
    folder = make_scratch("kelpo-cli-linux-")
    unittest.addModuleCleanup(shutil.rmtree, folder)
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, os.path.basename(LINUX_CLI))
    shutil.copyfile(LINUX_CLI, copy)
    os.chmod(copy, 0o755)
    LINUX_UNPRIVILEGED = TCli([copy], unprivileged=True)


class CliMatchesLinux(unittest.TestCase):
    def setUp(self):
        self.root = make_scratch("kelpo-cli-windows-")
        os.chmod(self.root, 0o755)

    def tearDown(self):
        for folder, _, names in os.walk(self.root):
            for name in names:
                os.chmod(os.path.join(folder, name), 0o644)
        shutil.rmtree(self.root)

    def folder(self, name, files):
        folder = os.path.join(self.root, name)
        os.mkdir(folder)
        os.chmod(folder, 0o777)
        for file_name, content in files.items():
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(content)
            # Readable by the unprivileged user whatever the umask of whoever runs the test.
            os.chmod(os.path.join(folder, file_name), 0o644)
        return folder

    def read(self, folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    def test_both_write_the_same_difference_file_and_decode_each_others(self):
        # (seed length, figure length): longer, equal, empty seed, both empty, shorter figure.
        pairs = [(5000, 25000), (12000, 12000), (0, 7000), (0, 0), (30000, 12000)]
        for seed_length, figure_length in pairs:
            with self.subTest(seed=seed_length, figure=figure_length):
                seed, figure = figure_bytes(seed_length, 1), figure_bytes(figure_length, 2)
                folder = self.folder(f"pair-{seed_length}-{figure_length}",
                                     {"seed.obj": seed, "figure.obj": figure})
                for cli, name in ((LINUX, "linux.pcf"), (WINDOWS, "windows.pcf")):
                    self.assertEqual(cli.run(folder, ["encode", "seed.obj", "figure.obj",
                                                      "-o", name]), (0, b"", b""))
                self.assertEqual(self.read(folder, "windows.pcf"), self.read(folder, "linux.pcf"))

                for cli, difference, rebuilt in ((LINUX, "windows.pcf", "from-windows.obj"),
                                                 (WINDOWS, "linux.pcf", "from-linux.obj")):
                    self.assertEqual(cli.run(folder, ["decode", "seed.obj", difference,
                                                      "-o", rebuilt]), (0, b"", b""))
                from_windows = self.read(folder, "from-windows.obj")
                self.assertEqual(self.read(folder, "from-linux.obj"), from_windows)
                self.assertEqual(from_windows[:figure_length], figure)

                info = [cli.run(folder, ["info", "linux.pcf"]) for cli in (LINUX, WINDOWS)]
                self.assertEqual(info[1], info[0])
                self.assertEqual(info[0][0], 0)

    def test_both_fail_alike_and_change_nothing(self):
        seed, figure = figure_bytes(5000, 1), figure_bytes(25000, 2)
        files = {"seed.obj": seed, "figure.obj": figure, "other.obj": seed,
                 "bad.pcf": b"PCF1.1 is not our format\r", "kept.pcf": b"the user's earlier file"}
        made = self.folder("made", {"seed.obj": seed, "figure.obj": figure})
        self.assertEqual(LINUX.run(made, ["encode", "seed.obj", "figure.obj"])[0], 0)
        files["figure.pcf"] = self.read(made, "figure.pcf")
        files["cut.pcf"] = files["figure.pcf"][:-20000]

        cases = [
            ("missing seed", ["encode", "absent.obj", "figure.obj", "-o", "new.pcf"],
             "absent.obj: File not found"),
            ("missing difference file", ["decode", "seed.obj", "absent.pcf"],
             "absent.pcf: File not found"),
            ("missing folder", ["encode", "seed.obj", "figure.obj", "-o", "nowhere/new.pcf"],
             "nowhere/new.pcf: Invalid filename"),
            ("read-only target", ["encode", "seed.obj", "figure.obj", "-o", "kept.pcf", "-f"],
             "kept.pcf: File access denied"),
            ("wrong seed", ["decode", "other.obj", "figure.pcf", "-o", "new.obj"],
             "other.obj: Wrong Seed File"),
            ("invalid PCF format", ["decode", "seed.obj", "bad.pcf"],
             "bad.pcf: Invalid PCF Format"),
            ("cut difference file", ["decode", "seed.obj", "cut.pcf", "-o", "new.obj"],
             "cut.pcf: Read beyond end of file"),
            ("existing output without -f", ["encode", "seed.obj", "figure.obj"],
             "figure.pcf: File already exists (use -f to replace it)"),
            ("output that is an input", ["decode", "seed.obj", "figure.pcf", "-o", "seed.obj",
                                         "-f"], "seed.obj: Output would replace the seed"),
        ]
        for label, arguments, failure in cases:
            with self.subTest(label):
                outcomes = []
                for cli, side in ((LINUX_UNPRIVILEGED, "linux"), (WINDOWS, "windows")):
                    folder = self.folder(f"{label}-{side}".replace(" ", "-"), files)
                    os.chmod(os.path.join(folder, "kept.pcf"), stat.S_IRUSR | stat.S_IRGRP)
                    before = snapshot(folder)
                    outcomes.append(cli.run(folder, arguments))
                    self.assertEqual(snapshot(folder), before, side)
                self.assertEqual(outcomes[1], outcomes[0])
                self.assertEqual(outcomes[0], (1, b"", f"kelpo-cli: {failure}\n".encode()))


if __name__ == "__main__":
    unittest_main.main([])
