#!/usr/bin/python3
"""The Windows installer under Wine, silent: for all users and for one user, each with its
files, shortcut and keys where they belong; a .pcf opened as Explorer does starts Kelpo on it;
a .pcf type that another program had is its own again after the uninstall; the uninstaller
refuses while Kelpo runs and changes nothing, and removes Kelpo once it is closed. After each
uninstall the machine is as it was before the install. A second install of a mode goes where the
first is, or moves it to the folder given; each uninstaller removes its own install, and one whose
install has been replaced since removes only its own files.

    usage: installer_under_wine.py WINE_RUN SETUP_EXE WINE_PREFIX KELPO_EXE KELPO_CLI_EXE
                                   DRIVE_WINDOW_EXE UNINSTALL_EXE
"""

import collections
import functools
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from kelpo_window import TKelpo, windows_path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import described_window  # noqa: E402
import unittest_main  # noqa: E402

WINE_RUN, SETUP, PREFIX, KELPO, KELPO_CLI, DRIVE, UNINSTALL = (
    os.path.abspath(a) for a in sys.argv[1:8])

# The design as the Windows build has it.
DESIGN = described_window.of_build(KELPO, WINE_RUN)
PRODUCT = "Quillmesh Kelpo"
PROG_ID = "Quillmesh.Kelpo.pcf"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\QuillmeshKelpo"
START_MENU = r"Microsoft\Windows\Start Menu\Programs"
# Another program that opens .pcf files, as it left its keys.
OTHER_PROG_ID = "Other.Viewer.pcf"
ENVIRONMENT = dict(os.environ, KELPO_WINEPREFIX=PREFIX, KELPO_WINE_TIMEOUT="120")


def wine(*arguments):
    return subprocess.run([WINE_RUN, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          env=ENVIRONMENT, timeout=180)


def checked_wine(*arguments):
    done = wine(*arguments)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(arguments)}: exit code {done.returncode}: "
                             f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode(errors="replace")


def setup(*switches):
    """Runs the installer with the switches as a command line typed in cmd, where /D= comes last
    and unquoted, as the installer reads it: Wine would quote an argument with spaces. cmd reads
    the script in the OEM code page of Wine's locale, 437 for C.UTF-8."""
    with tempfile.TemporaryDirectory(prefix="kelpo-setup-") as folder:
        script = os.path.join(folder, "setup.cmd")
        with open(script, "w", encoding="cp437", newline="\r\n") as f:
            f.write(f'@echo off\n"{windows_path(SETUP)}" {" ".join(switches)}\n'
                    "exit /b %errorlevel%\n")
        return wine("cmd", "/c", windows_path(script))


@functools.cache
def windows_variable(name):
    return checked_wine("cmd", "/c", f"echo %{name}%").strip()


def unix_path(path):
    """Where a path on Wine's drive C: is in the prefix."""
    assert path[:3].upper() == "C:\\", path
    return os.path.join(PREFIX, "drive_c", *path[3:].split("\\"))


ROOTS = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER", "HKCR": "HKEY_CLASSES_ROOT"}
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def full_name(key):
    """The key's name as reg prints it, in lower case."""
    root, _, rest = key.partition("\\")
    return (ROOTS.get(root.upper(), root) + "\\" + rest).lower()


class TRegistry:
    """The keys given and those below them, as one run of Wine read them: each key that exists,
    by its full name, with its values (name: type and data)."""

    def __init__(self, *keys):
        with tempfile.TemporaryDirectory(prefix="kelpo-registry-") as folder:
            script = os.path.join(folder, "query.cmd")
            with open(script, "w", newline="\r\n") as f:
                f.write("@echo off\n")
                for key in keys:
                    f.write(f'echo ::\nreg query "{key}" /s\n')
            # Its exit code is that of the last query, which fails where its key does not exist.
            done = wine("cmd", "/c", windows_path(script))
        # reg writes to a pipe in the OEM code page, as cmd reads a script.
        lines = done.stdout.decode("cp437").splitlines()
        if lines.count("::") != len(keys):
            raise AssertionError(f"reg query: exit code {done.returncode}, "
                                 f"output {done.stdout[:300]!r}, "
                                 f"errors {done.stderr.decode(errors='replace').strip()!r}")
        self.keys, current = {}, None
        for line in lines:
            if line.startswith("HKEY_"):
                current = self.keys.setdefault(line.strip().lower(), {})
            elif line.startswith("    ") and current is not None:
                name, *value = line.strip().split("    ")
                current[name] = tuple(field.strip() for field in value)

    def values(self, key):
        """The values of the key itself; None when it does not exist."""
        return self.keys.get(full_name(key))

    def default(self, key):
        """The key's default value; None when the key or its default value does not exist."""
        default = (self.values(key) or {}).get("(Default)")
        return default[1] if default and len(default) == 2 else None

    def below(self, key):
        """The key and those below it; None when it does not exist."""
        name = full_name(key)
        found = {k: v for k, v in self.keys.items() if k == name or k.startswith(name + "\\")}
        return found or None


def pending_deletions():
    """The files and folders that Windows is to delete at its next restart, each as often as it
    is named."""
    manager = TRegistry(SESSION_MANAGER).values(SESSION_MANAGER) or {}
    operations = manager.get("PendingFileRenameOperations", ("REG_MULTI_SZ", ""))
    return collections.Counter(
        entry.removeprefix("\\??\\") for entry in operations[-1].split("\\0") if entry)


def tree(folder):
    """Every file and folder below FOLDER, relative to it; None when it does not exist."""
    if not os.path.isdir(folder):
        return None
    found = []
    for root, folders, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in folders + files]
    return sorted(found)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class TMode:
    """Where an install for all users, or for the user running the test, puts what: into its
    mode's own folder, or into the folder given (with /D=)."""

    def __init__(self, all_users, folder=None):
        self.switches = ["/S"] if all_users else ["/S", "/CurrentUser"]
        if folder:
            self.switches += ["/AllUsers"] if all_users else []
            self.switches.append("/D=" + folder)
        self.hive, self.other_hive = ("HKLM", "HKCU") if all_users else ("HKCU", "HKLM")
        if all_users:
            self.folder = r"C:\Program Files" + "\\" + PRODUCT
            self.start_menu = windows_variable("ProgramData") + "\\" + START_MENU
            self.other_start_menu = windows_variable("APPDATA") + "\\" + START_MENU
        else:
            self.folder = windows_variable("LOCALAPPDATA") + r"\Programs" + "\\" + PRODUCT
            self.start_menu = windows_variable("APPDATA") + "\\" + START_MENU
            self.other_start_menu = windows_variable("ProgramData") + "\\" + START_MENU
        self.folder = folder or self.folder
        self.classes = self.hive + r"\Software\Classes"
        self.uninstall_key = self.hive + "\\" + UNINSTALL_KEY

    def program(self, name):
        return self.folder + "\\" + name

    def shortcut(self, start_menu=None):
        return unix_path((start_menu or self.start_menu) + "\\" + PRODUCT + ".lnk")


# The keys an install may change and an uninstall must give back: of file types and installed
# programs, for all users and for the user running the test.
WATCHED_KEYS = (r"HKLM\Software\Classes\.pcf", rf"HKLM\Software\Classes\{PROG_ID}",
                rf"HKLM\Software\Classes\{OTHER_PROG_ID}", r"HKCU\Software\Classes",
                rf"HKLM\{UNINSTALL_KEY}", rf"HKCU\{UNINSTALL_KEY}")


# Folders of the tests' own choosing that Kelpo is installed into, with spaces and letters
# beyond ASCII in their names, and the outermost folder each install makes.
OWN_FOLDERS = (r"C:\Tools X\Kelpo Y", r"C:\Tools Ö\Kelpo Ünï", r"C:\Kelpo left behind")


def outermost(folder):
    """The folder on drive C: that holds FOLDER, or FOLDER itself."""
    return "\\".join(folder.split("\\")[:2])


def machine():
    """What an install may change and an uninstall must give back: the folders programs and
    shortcuts go to, what drive C: holds at its top, and the watched keys."""
    folders = {variable: tree(unix_path(windows_variable(variable) + suffix)) for variable, suffix
               in (("ProgramFiles", ""), ("ProgramData", "\\" + START_MENU),
                   ("APPDATA", "\\" + START_MENU), ("LOCALAPPDATA", r"\Programs"))}
    folders["C:"] = sorted(os.listdir(unix_path("C:\\")))
    for folder in OWN_FOLDERS:
        folders[folder] = tree(unix_path(folder))
    registry = TRegistry(*WATCHED_KEYS)
    return folders, {key: registry.below(key) for key in WATCHED_KEYS}


class InstallerUnderWine(unittest.TestCase):
    def setUp(self):
        # A run that was ended before its cleanup may have left Kelpo installed, and its folders.
        self.remove_left_over()
        for folder in OWN_FOLDERS:
            shutil.rmtree(unix_path(outermost(folder)), ignore_errors=True)
        self.before = machine()
        self.assertIsNone(self.before[1][rf"HKLM\{UNINSTALL_KEY}"], "Kelpo is installed")
        self.assertIsNone(self.before[1][rf"HKCU\{UNINSTALL_KEY}"], "Kelpo is installed")

    def install(self, mode):
        done = setup(*mode.switches)
        self.addCleanup(self.remove_left_over)
        self.assertEqual(done.returncode, 0, done.stderr)

    @staticmethod
    def remove_left_over():
        """Uninstalls each install that its Apps entry names."""
        registry = TRegistry(*(rf"{hive}\{UNINSTALL_KEY}" for hive in ("HKLM", "HKCU")))
        for hive in ("HKLM", "HKCU"):
            location = (registry.values(rf"{hive}\{UNINSTALL_KEY}") or {}).get("InstallLocation")
            if location and os.path.exists(unix_path(location[1] + r"\uninstall.exe")):
                wine(location[1] + r"\uninstall.exe", "/S")
                wine("wineboot", "--restart")

    def uninstall(self, mode):
        """Runs uninstall.exe as Apps runs it, silent; it returns once all is done.

        uninstall.exe cannot delete its own file while it runs: it moves it to the temporary
        folder and marks it for deletion at the next restart, which is checked here, with a
        restart of Wine's."""
        pending = pending_deletions()
        done = wine(mode.program("uninstall.exe"), "/S")
        left = list((pending_deletions() - pending).elements())
        if done.returncode != 0:
            self.assertEqual(left, [])
            return done
        self.assertEqual(len(left), 1, left)
        self.assertEqual(left[0].rpartition("\\")[0], windows_variable("TEMP"))
        self.assertEqual(read(unix_path(left[0])), read(UNINSTALL))
        checked_wine("wineboot", "--restart")
        self.assertFalse(os.path.exists(unix_path(left[0])))
        self.assertEqual(pending_deletions()[left[0]], 0)
        return done

    def assertInstalled(self, *modes):
        """Each mode's install whole, where its mode puts it; none of the other mode's, unless
        that is given too."""
        for mode in modes:
            with self.subTest(installed=mode.folder):
                self.assertInstallWhole(mode)
        for hive, other_hive in (("HKLM", "HKCU"), ("HKCU", "HKLM")):
            if any(mode.hive == hive for mode in modes):
                continue
            absent = TMode(all_users=hive == "HKLM")
            registry = TRegistry(rf"{hive}\Software\Classes\{PROG_ID}", rf"{hive}\{UNINSTALL_KEY}")
            with self.subTest(not_installed=hive):
                self.assertIsNone(registry.below(rf"{hive}\Software\Classes\{PROG_ID}"))
                self.assertIsNone(registry.below(rf"{hive}\{UNINSTALL_KEY}"))
                self.assertFalse(os.path.exists(absent.shortcut()))

    def assertInstallWhole(self, mode):
        folder = unix_path(mode.folder)
        self.assertEqual(sorted(os.listdir(folder)),
                         ["kelpo-cli.exe", "kelpo.exe", "uninstall.dat", "uninstall.exe"])
        for name, built in (("kelpo.exe", KELPO), ("kelpo-cli.exe", KELPO_CLI),
                            ("uninstall.exe", UNINSTALL)):
            with self.subTest(program=name):
                self.assertEqual(read(os.path.join(folder, name)), read(built))

        self.assertTrue(os.path.isfile(mode.shortcut()))
        # A shortcut holds its target's path in UTF-16 or in the ANSI code page.
        shortcut = read(mode.shortcut())
        target = mode.program("kelpo.exe")
        self.assertTrue(target.encode("cp1252") in shortcut
                        or target.encode("utf-16-le") in shortcut)

        kelpo = mode.program("kelpo.exe")
        registry = TRegistry(mode.classes + r"\.pcf", rf"{mode.classes}\{PROG_ID}",
                             mode.uninstall_key)
        types = {
            r"\.pcf": PROG_ID,
            rf"\{PROG_ID}": "Poser Coded Figure",
            rf"\{PROG_ID}\DefaultIcon": kelpo + ",0",
            rf"\{PROG_ID}\shell\open\command": f'"{kelpo}" "%1"',
        }
        for key, value in types.items():
            with self.subTest(key=key):
                self.assertEqual(registry.default(mode.classes + key), value)
        self.assertIn(PROG_ID, registry.values(mode.classes + r"\.pcf\OpenWithProgids"))

        # The entry in Apps, with the size of the program folder in KiB.
        entry = registry.values(mode.uninstall_key)
        self.assertIsNotNone(entry)
        size = sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))
        expected = {
            "DisplayName": ("REG_SZ", PRODUCT),
            "DisplayVersion": ("REG_SZ", DESIGN.version),
            "Publisher": ("REG_SZ", "the Quillmesh project"),
            "DisplayIcon": ("REG_SZ", kelpo + ",0"),
            "InstallLocation": ("REG_SZ", mode.folder),
            "UninstallString": ("REG_SZ", f'"{mode.program("uninstall.exe")}"'),
            "QuietUninstallString": ("REG_SZ", f'"{mode.program("uninstall.exe")}" /S'),
            "EstimatedSize": ("REG_DWORD", hex(size // 1024)),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        for name, value in expected.items():
            with self.subTest(value=name):
                self.assertEqual(entry.get(name), value)

    def assertAsBefore(self):
        after = machine()
        for before, now in zip(self.before, after):
            for place in before:
                with self.subTest(unchanged=place):
                    self.assertEqual(now[place], before[place])

    def close_started(self, started):
        """Closes the Kelpo that start.exe started, and waits for both to end."""
        if started.poll() is None:
            wine(DRIVE, "close")
            started.wait(timeout=60)

    def test_installs_for_all_users_and_uninstalls(self):
        mode = TMode(all_users=True)
        self.install(mode)
        self.assertInstalled(mode)

        # A .pcf opened as Explorer opens it, through its type: Kelpo comes up with it in Decode.
        folder = tempfile.mkdtemp(prefix="kelpo-installer-")
        self.addCleanup(shutil.rmtree, folder)
        for name, content in (("seed.obj", b"v 1 2 3\n" * 50), ("robot.obj", b"v 3 2 1\n" * 60)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        checked_wine(mode.program("kelpo-cli.exe"), "encode",
                     windows_path(os.path.join(folder, "seed.obj")),
                     windows_path(os.path.join(folder, "robot.obj")))
        os.remove(os.path.join(folder, "robot.obj"))
        # start /wait ends with the program it started, which would otherwise hold on to its
        # output.
        started = subprocess.Popen([WINE_RUN, "start", "/wait", "/unix",
                                    os.path.join(folder, "robot.pcf")],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=ENVIRONMENT,
                                   start_new_session=True)
        self.addCleanup(self.close_started, started)
        # Each control: name, enabled, visible, checked, bounds and text.
        controls = {name: (checked, "|".join(text)) for name, _, _, checked, _, *text in (
            line.split("|") for line in checked_wine(DRIVE, "state").splitlines()
            if line.count("|") >= 5)}
        self.assertEqual(controls["DecodeItem"], ("1", "Decode"))
        self.assertEqual(controls["Originalseed"][1], "seed.obj")
        self.assertEqual(controls["NewFile"][1], windows_path(os.path.join(folder, "robot.obj")))
        checked_wine(DRIVE, "close")
        self.assertEqual(started.wait(timeout=60), 0)

        done = self.uninstall(mode)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertAsBefore()

    def test_installs_for_one_user_and_uninstalls(self):
        mode = TMode(all_users=False)
        self.install(mode)
        self.assertInstalled(mode)
        machine_wide = TRegistry(r"HKLM\Software\Classes\.pcf")
        self.assertNotEqual(machine_wide.default(r"HKLM\Software\Classes\.pcf"), PROG_ID)

        done = self.uninstall(mode)
        self.assertEqual(done.returncode, 0, done.stderr)
        # The user's own programs folder too, which this install made.
        self.assertAsBefore()

    def give_pcf_to_other_program(self, mode):
        """Another program's type for .pcf, in the mode's hive, as it left its keys."""
        pcf, other, opened_with = (mode.classes + r"\.pcf", rf"{mode.classes}\{OTHER_PROG_ID}",
                                   mode.classes + r"\.pcf\OpenWithProgids")
        self.addCleanup(wine, "reg", "delete", other, "/f")
        self.addCleanup(wine, "reg", "delete", pcf, "/f")
        for key, *value in (
                (pcf, "/ve", "/d", OTHER_PROG_ID),
                (pcf, "/v", "Content Type", "/d", "application/x-poser-coded-figure"),
                (opened_with, "/v", OTHER_PROG_ID, "/t", "REG_NONE"),
                (other, "/ve", "/d", "Poser figure in Other Viewer"),
                (other + r"\shell\open\command", "/ve", "/d",
                 r'"C:\Program Files\Other Viewer\viewer.exe" "%1"')):
            checked_wine("reg", "add", key, *value, "/f")

    def test_gives_pcf_back_to_the_program_that_had_it(self):
        for mode in (TMode(all_users=True), TMode(all_users=False)):
            with self.subTest(hive=mode.hive):
                pcf, opened_with = mode.classes + r"\.pcf", mode.classes + r"\.pcf\OpenWithProgids"
                self.give_pcf_to_other_program(mode)
                self.before = machine()

                self.install(mode)
                registry = TRegistry(pcf)
                self.assertEqual(registry.default(pcf), PROG_ID)
                self.assertEqual(sorted(registry.values(opened_with)),
                                 sorted([OTHER_PROG_ID, PROG_ID]))

                done = self.uninstall(mode)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(TRegistry(pcf).default(pcf), OTHER_PROG_ID)
                self.assertAsBefore()

    def test_second_install_of_a_mode_takes_the_place_of_the_first(self):
        """Just for the user, then for all users into a folder of the user's choice, then into
        another: one install per mode, each whole, and each uninstalled in turn."""
        just_me = TMode(all_users=False)
        first = TMode(all_users=True, folder=OWN_FOLDERS[0])
        moved = TMode(all_users=True, folder=OWN_FOLDERS[1])
        # What the first install for all users keeps aside of .pcf is given back after the move.
        self.give_pcf_to_other_program(first)
        self.before = machine()

        self.install(just_me)
        self.assertInstalled(just_me)
        self.install(first)
        self.assertInstalled(just_me, first)
        self.install(moved)
        self.assertInstalled(just_me, moved)
        # The first folder, and the one above it, which the first install made.
        self.assertFalse(os.path.exists(unix_path(outermost(first.folder))))
        # Without /D=, into the folder its mode's install is in.
        self.install(TMode(all_users=True))
        self.assertInstalled(just_me, moved)
        self.assertIsNone(tree(unix_path(TMode(all_users=True).folder)))

        # Not into the other mode's folder, which the two installs would then share.
        installed = machine()
        done = setup("/S", "/AllUsers", "/D=" + just_me.folder)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(machine(), installed)

        # A copy left behind by an install that has been replaced since, as earlier versions of
        # the installer left them: its uninstaller removes its files and its folder, and nothing
        # of the installs.
        left_behind = TMode(all_users=True, folder=OWN_FOLDERS[2])
        shutil.copytree(unix_path(moved.folder), unix_path(left_behind.folder))
        done = self.uninstall(left_behind)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(machine(), installed)

        done = self.uninstall(moved)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertInstalled(just_me)
        pcf = first.classes + r"\.pcf"
        self.assertEqual(TRegistry(pcf).default(pcf), OTHER_PROG_ID)
        done = self.uninstall(just_me)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertAsBefore()

    def test_uninstall_refused_while_kelpo_runs(self):
        mode = TMode(all_users=True)
        self.install(mode)
        installed = machine()
        kelpo = TKelpo(WINE_RUN, mode.program("kelpo.exe"), DRIVE, env=ENVIRONMENT)
        self.addCleanup(kelpo.close)
        self.assertEqual(kelpo.state()["Caption"], [DESIGN.title])

        # Silent, nobody can close it: the uninstaller fails and removes nothing.
        done = self.uninstall(mode)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(machine(), installed)
        # Nor can an install replace the running Kelpo.
        done = setup(*mode.switches)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(machine(), installed)

        kelpo.close()
        self.assertEqual(kelpo.process.returncode, 0)
        done = self.uninstall(mode)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertAsBefore()


if __name__ == "__main__":
    unittest_main.main(sys.argv[8:])
