#!/usr/bin/python3
"""The Windows installer under Wine: a silent install puts the programs, the Start-menu shortcut
and the .pcf file type in place, opening a .pcf as Explorer does starts Kelpo on it, and a
silent uninstall takes all of it away again; while Kelpo runs, the uninstaller refuses and
changes nothing.

    usage: installer_under_wine.py WINE_RUN SETUP_EXE WINE_PREFIX KELPO_EXE KELPO_CLI_EXE
                                   DRIVE_WINDOW_EXE UNINSTALL_EXE
"""

import collections
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

WINE_RUN, SETUP, PREFIX, KELPO, KELPO_CLI, DRIVE, UNINSTALL = (
    os.path.abspath(a) for a in sys.argv[1:8])

PROGRAM_FOLDER = os.path.join(PREFIX, "drive_c", "Program Files", "Quillmesh Kelpo")
SHORTCUT = os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs", "Quillmesh Kelpo.lnk")
PROG_ID = "Quillmesh.Kelpo.pcf"
INSTALLED = r"C:\Program Files\Quillmesh Kelpo\kelpo.exe"
KEYS = {
    r"HKCR\.pcf": PROG_ID,
    rf"HKCR\{PROG_ID}": "Poser Coded Figure",
    rf"HKCR\{PROG_ID}\DefaultIcon": INSTALLED + ",0",
    rf"HKCR\{PROG_ID}\shell\open\command": f'"{INSTALLED}" "%1"',
}
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuillmeshKelpo"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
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


def pending_deletions():
    """The files and folders that Windows is to delete at its next restart, each as often as it
    is named."""
    done = wine("reg", "query", SESSION_MANAGER, "/v", "PendingFileRenameOperations")
    entries = collections.Counter()
    for line in done.stdout.decode(errors="replace").splitlines():
        fields = line.strip().split(None, 2)
        if len(fields) == 3 and fields[1] == "REG_MULTI_SZ":
            entries.update(entry.removeprefix("\\??\\") for entry in fields[2].split("\\0")
                           if entry)
    return entries


def unix_path(path):
    """Where a path on Wine's drive C: is in the prefix."""
    assert path[:3].upper() == "C:\\", path
    return os.path.join(PREFIX, "drive_c", *path[3:].split("\\"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class InstallerUnderWine(unittest.TestCase):
    def install(self):
        done = wine(SETUP, "/S")
        self.addCleanup(self.remove_left_over)
        self.assertEqual(done.returncode, 0, done.stderr)

    def remove_left_over(self):
        if os.path.exists(os.path.join(PROGRAM_FOLDER, "uninstall.exe")):
            wine(os.path.join(PROGRAM_FOLDER, "uninstall.exe"), "/S")
            wine("wineboot", "--restart")

    def uninstall(self):
        """Runs uninstall.exe as Apps runs it, silent; it returns once all is done.

        uninstall.exe cannot delete its own file while it runs: it moves it to the temporary
        folder and marks it for deletion at the next restart, which is checked here, with a
        restart of Wine's."""
        pending = pending_deletions()
        done = wine(os.path.join(PROGRAM_FOLDER, "uninstall.exe"), "/S")
        left = list((pending_deletions() - pending).elements())
        if done.returncode != 0:
            self.assertEqual(left, [])
            return done
        self.assertEqual(len(left), 1, left)
        temporary = wine("cmd", "/c", "echo %TEMP%").stdout.decode().strip()
        self.assertEqual(left[0].rpartition("\\")[0], temporary)
        self.assertEqual(read(unix_path(left[0])), read(UNINSTALL))
        self.assertEqual(wine("wineboot", "--restart").returncode, 0)
        self.assertFalse(os.path.exists(unix_path(left[0])))
        self.assertEqual(pending_deletions()[left[0]], 0)
        return done

    def assertUninstalled(self):
        self.assertFalse(os.path.exists(PROGRAM_FOLDER))
        self.assertFalse(os.path.exists(SHORTCUT))
        for key in [*KEYS, UNINSTALL_KEY]:
            with self.subTest(removed=key):
                self.assertIsNone(default_value(key))

    def start_kelpo(self):
        """The installed kelpo.exe, running until it is closed; the process is Kelpo's."""
        kelpo = subprocess.Popen([WINE_RUN, INSTALLED], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=ENVIRONMENT, start_new_session=True)
        self.addCleanup(self.close_kelpo, kelpo)
        # The helper waits for the window to be shown.
        state = wine(DRIVE, "state")
        self.assertEqual(state.returncode, 0, state.stderr)
        return kelpo

    def close_kelpo(self, kelpo):
        if kelpo.poll() is None:
            wine(DRIVE, "close")
            kelpo.wait(timeout=60)

    def test_installs_and_uninstalls_silently(self):
        self.install()

        self.assertEqual(sorted(os.listdir(PROGRAM_FOLDER)),
                         ["kelpo-cli.exe", "kelpo.exe", "uninstall.dat", "uninstall.exe"])
        for name, built in (("kelpo.exe", KELPO), ("kelpo-cli.exe", KELPO_CLI),
                            ("uninstall.exe", UNINSTALL)):
            with self.subTest(program=name):
                self.assertEqual(read(os.path.join(PROGRAM_FOLDER, name)), read(built))
        self.assertTrue(os.path.isfile(SHORTCUT))
        # A shortcut holds its target's path in UTF-16 or in the ANSI code page.
        shortcut = read(SHORTCUT)
        self.assertTrue(b"kelpo.exe" in shortcut or "kelpo.exe".encode("utf-16-le") in shortcut)

        for key, value in KEYS.items():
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
        # start /wait ends with the program it started, which would otherwise hold on to its
        # output.
        opened = subprocess.Popen([WINE_RUN, "start", "/wait", "/unix",
                                   os.path.join(folder, "robot.pcf")],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=ENVIRONMENT,
                                  start_new_session=True)
        self.addCleanup(self.close_kelpo, opened)
        state = wine(DRIVE, "state")
        self.assertEqual(state.returncode, 0, state.stderr)
        lines = state.stdout.decode().splitlines()
        self.assertIn("DecodeItem|1|1|1|40,309,120,17|Decode", lines)
        self.assertIn("Originalseed|1|1|0|16,8,129,21|seed.obj", lines)
        self.assertIn("NewFile|1|1|0|32,170,273,21|Z:" + os.path.join(folder, "robot.obj").replace(
            "/", "\\"), lines)
        self.assertEqual(wine(DRIVE, "close").returncode, 0)
        self.assertEqual(opened.wait(timeout=60), 0)

        done = self.uninstall()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertUninstalled()

    def test_uninstall_refused_while_kelpo_runs(self):
        self.install()
        kelpo = self.start_kelpo()

        # Silent, nobody can close it: the uninstaller fails and removes nothing.
        done = self.uninstall()
        self.assertEqual(done.returncode, 2)
        self.assertEqual(sorted(os.listdir(PROGRAM_FOLDER)),
                         ["kelpo-cli.exe", "kelpo.exe", "uninstall.dat", "uninstall.exe"])
        self.assertTrue(os.path.isfile(SHORTCUT))
        for key, value in KEYS.items():
            with self.subTest(key=key):
                self.assertEqual(default_value(key), value)
        self.assertEqual(wine("reg", "query", UNINSTALL_KEY, "/v", "DisplayName").returncode, 0)
        # Nor can an install replace the running Kelpo.
        self.assertEqual(wine(SETUP, "/S").returncode, 2)

        self.assertEqual(wine(DRIVE, "close").returncode, 0)
        self.assertEqual(kelpo.wait(timeout=60), 0)
        done = self.uninstall()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertUninstalled()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
