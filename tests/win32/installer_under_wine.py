#!/usr/bin/python3
"""The Windows installer under Wine: a silent install puts the programs, the Start-menu shortcut
and the .pcf file type in place, opening a .pcf as Explorer does starts Kelpo on it, and a
silent uninstall takes all of it away again.

    usage: installer_under_wine.py WINE_RUN SETUP_EXE WINE_PREFIX KELPO_EXE KELPO_CLI_EXE
                                   DRIVE_WINDOW_EXE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

WINE_RUN, SETUP, PREFIX, KELPO, KELPO_CLI, DRIVE = (os.path.abspath(a) for a in sys.argv[1:7])

PROGRAM_FOLDER = os.path.join(PREFIX, "drive_c", "Program Files", "Quillmesh Kelpo")
SHORTCUT = os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs", "Quillmesh Kelpo.lnk")
PROG_ID = "Quillmesh.Kelpo.pcf"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuillmeshKelpo"
ENVIRONMENT = dict(os.environ, KELPO_WINEPREFIX=PREFIX, KELPO_WINE_TIMEOUT="120")


def wine(*arguments):
    return subprocess.run([WINE_RUN, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          env=ENVIRONMENT, timeout=180)


def default_value(key):
    """The key's default value, or None when the key does not exist."""
    done = wine("reg", "query", key, "/ve")
    if done.returncode != 0:
        return None
    for line in done.stdout.decode(errors="replace").splitlines():
        fields = line.strip().split(None, 2)
        if len(fields) == 3 and fields[1] == "REG_SZ":
            return fields[2]
    return ""


def wait_until(condition, what):
    """The uninstaller runs on as a copy of itself after the one started has ended."""
    deadline = time.monotonic() + 60
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.1)


class InstallerUnderWine(unittest.TestCase):
    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_installs_and_uninstalls_silently(self):
        self.assertEqual(wine(SETUP, "/S").returncode, 0)
        self.addCleanup(lambda: os.path.isdir(PROGRAM_FOLDER) and wine(
            os.path.join(PROGRAM_FOLDER, "uninstall.exe"), "/S"))

        self.assertEqual(sorted(os.listdir(PROGRAM_FOLDER)),
                         ["kelpo-cli.exe", "kelpo.exe", "uninstall.exe"])
        self.assertEqual(self.read(os.path.join(PROGRAM_FOLDER, "kelpo.exe")), self.read(KELPO))
        self.assertEqual(self.read(os.path.join(PROGRAM_FOLDER, "kelpo-cli.exe")),
                         self.read(KELPO_CLI))
        self.assertTrue(os.path.isfile(SHORTCUT))
        # A shortcut holds its target's path in UTF-16 or in the ANSI code page.
        shortcut = self.read(SHORTCUT)
        self.assertTrue(b"kelpo.exe" in shortcut or "kelpo.exe".encode("utf-16-le") in shortcut)

        installed = r"C:\Program Files\Quillmesh Kelpo\kelpo.exe"
        keys = {
            r"HKCR\.pcf": PROG_ID,
            rf"HKCR\{PROG_ID}": "Poser Coded Figure",
            rf"HKCR\{PROG_ID}\DefaultIcon": installed + ",0",
            rf"HKCR\{PROG_ID}\shell\open\command": f'"{installed}" "%1"',
        }
        for key, value in keys.items():
            with self.subTest(key=key):
                self.assertEqual(default_value(key), value)
        self.assertEqual(wine("reg", "query", UNINSTALL_KEY, "/v", "DisplayName").returncode, 0)

        # A .pcf opened as Explorer opens it, through its type: Kelpo comes up with it in Decode.
        folder = tempfile.mkdtemp(prefix="kelpo-installer-")
        self.addCleanup(shutil.rmtree, folder)
        for name, content in (("seed.obj", b"v 1 2 3\n" * 50), ("robot.obj", b"v 3 2 1\n" * 60)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        encoded = wine(os.path.join(PROGRAM_FOLDER, "kelpo-cli.exe"), "encode",
                       "Z:" + os.path.join(folder, "seed.obj").replace("/", "\\"),
                       "Z:" + os.path.join(folder, "robot.obj").replace("/", "\\"))
        self.assertEqual(encoded.returncode, 0, encoded.stderr)
        os.remove(os.path.join(folder, "robot.obj"))
        # The program started outlives start.exe, and would hold on to its output.
        started = subprocess.run([WINE_RUN, "start", "/unix", os.path.join(folder, "robot.pcf")],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=ENVIRONMENT, timeout=180)
        self.assertEqual(started.returncode, 0)
        self.addCleanup(lambda: wine(DRIVE, "gone").returncode == 0 or wine(DRIVE, "close"))
        state = wine(DRIVE, "state")
        self.assertEqual(state.returncode, 0, state.stderr)
        lines = state.stdout.decode().splitlines()
        self.assertIn("DecodeItem|1|1|1|40,309,120,17|Decode", lines)
        self.assertIn("Originalseed|1|1|0|16,8,129,21|seed.obj", lines)
        self.assertIn("NewFile|1|1|0|32,170,273,21|Z:" + os.path.join(folder, "robot.obj").replace(
            "/", "\\"), lines)
        self.assertEqual(wine(DRIVE, "close").returncode, 0)
        wait_until(lambda: wine(DRIVE, "gone").returncode == 0, "Kelpo stays")

        self.assertEqual(wine(os.path.join(PROGRAM_FOLDER, "uninstall.exe"), "/S").returncode, 0)
        wait_until(lambda: not os.path.exists(PROGRAM_FOLDER), "the program folder stays")
        self.assertFalse(os.path.exists(SHORTCUT))
        for key in [*keys, UNINSTALL_KEY]:
            with self.subTest(removed=key):
                wait_until(lambda: default_value(key) is None, f"{key} stays")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
