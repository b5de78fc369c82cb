#!/usr/bin/python3
"""kelpo-cli.exe and kelpo.exe under Wine in a Russian and a Japanese locale, against the Linux
kelpo-cli in the same locales.

Each Windows program takes its ANSI code page, as Windows gives it to the locale's language,
from the Unix locale it runs in (1251 in ru_RU.UTF-8, 932 in ja_JP.UTF-8), which must exist:
those locales are compiled into the build, in LOCALES. The Linux tool reads only the locale's
name and runs without them. Both must record each seed name as the same bytes, decode each
other's files, and decode difference files made by hand as Windows machines of five languages
make them.

Wine keeps what it derives from the code page (the fonts of that language, among others) in its
prefix and rewrites it when a program of another code page starts, so these programs run in a
prefix of their own, PREFIX, one at a time.

    usage: code_pages_under_wine.py WINE_RUN KELPO_EXE KELPO_CLI_EXE DRIVE_WINDOW_EXE LINUX_CLI
                                    LOCALES PREFIX
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from kelpo_window import TKelpo, windows_path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from figures import figure_bytes  # noqa: E402
import unittest_main  # noqa: E402

WINE_RUN, KELPO, WINDOWS_CLI, DRIVE, LINUX_CLI, LOCALES, PREFIX = (
    os.path.abspath(a) for a in sys.argv[1:8])

HEADER = b"PCF file created by Quillmesh Kelpo from Wog.\r"

# The seed name each locale's user has, and the bytes its code page gives it.
RUSSIAN = ("ru_RU.UTF-8", "Робот.obj", b"\xd0\xee\xe1\xee\xf2.obj")
JAPANESE = ("ja_JP.UTF-8", "ロボット.obj", b"\x83\x8d\x83{\x83b\x83g.obj")

# Names of other languages, as each locale records them: in its own code page where they have a
# form there (Japanese has Cyrillic letters), else in Windows-1252, else in UTF-8; and as info
# shows them there: bytes that are not UTF-8 are read in the user's code page first.
OTHER_NAMES = {
    "ru_RU.UTF-8": [("R\u00f6bot.obj", b"R\xf6bot.obj", "R\u0446bot.obj"),
                    ("ロボット.obj", "ロボット.obj".encode(), "ロボット.obj"),
                    ("Robot.obj", b"Robot.obj", "Robot.obj")],
    "ja_JP.UTF-8": [("Робот.obj", b"\x84Q\x84\x80\x84q\x84\x80\x84\x84.obj", "Робот.obj"),
                    ("R\u00f6bot.obj", b"R\xf6bot.obj", "R\u00f6bot.obj"),
                    ("Робот-หุ่นยนต์.obj", "Робот-หุ่นยนต์.obj".encode(), "Робот-หุ่นยนต์.obj")],
}

# Difference files as Windows machines of these languages make them.
HAND_MADE = [
    ("Робот.obj", b"\xd0\xee\xe1\xee\xf2.obj"),  # 1251
    ("ロボット.obj", b"\x83\x8d\x83{\x83b\x83g.obj"),  # 932
    ("\u017b\u00f3\u0142w.obj", b"\xaf\xf3\xb3w.obj"),  # Żółw, 1250
    ("机器人.obj", b"\xbb\xfa\xc6\xf7\xc8\xcb.obj"),  # 936
    ("Ρομπότ.obj", b"\xd1\xef\xec\xf0\xfc\xf4.obj"),  # 1253
]

SEED = figure_bytes(12000, 1)
FIGURE = figure_bytes(15000, 2)


def hand_made_difference(recorded):
    """SEED against FIGURE, recorded for a seed of that name, as the format defines it."""
    blocks = (len(FIGURE) + 9999) // 10000
    count = bytes([blocks // 1000, blocks // 100 % 10, blocks // 10 % 10, blocks % 10])
    length = max(len(SEED), len(FIGURE))
    data = bytes((SEED[i] if i < len(SEED) else 13) - (FIGURE[i] if i < len(FIGURE) else 13) + 127
                 for i in range(length))
    return b"PCF1.0" + count + HEADER + recorded + b"\r\x1a" + data


def recorded_name(difference):
    start = 10 + len(HEADER)
    return difference[start:difference.index(b"\r", start)]


def linux_environment(locale):
    """The user's locale by name only: no LOCPATH, and the locale need not exist."""
    env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_CTYPE", "LOCPATH")}
    return dict(env, LANG=locale)


def windows_environment(locale):
    return dict(os.environ, KELPO_WINEPREFIX=PREFIX, KELPO_WINE_LOCALE=locale, LOCPATH=LOCALES)


class TCli:
    """One of the two tools in a locale, run in a folder as a script would."""

    def __init__(self, command, env):
        self.command = command
        self.env = env

    def run(self, folder, arguments):
        done = subprocess.run(self.command + arguments, cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120, env=self.env)
        # A Windows console program ends its lines with CR LF.
        return (done.returncode, done.stdout.replace(b"\r\n", b"\n"),
                done.stderr.replace(b"\r\n", b"\n"))


def linux(locale):
    return TCli([LINUX_CLI], linux_environment(locale))


def windows(locale):
    return TCli([WINE_RUN, WINDOWS_CLI], windows_environment(locale))


class CodePagesUnderWine(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kelpo-code-pages-")
        self.addCleanup(shutil.rmtree, self.root)

    def folder(self, name, files):
        folder = os.path.join(self.root, name)
        os.mkdir(folder)
        for file_name, content in files.items():
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(content)
        return folder

    def read(self, folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    def test_both_tools_record_the_seed_name_in_the_code_page_of_their_locale(self):
        for locale, own_name, own_bytes in (RUSSIAN, JAPANESE):
            for name, recorded, shown in [(own_name, own_bytes, own_name)] + OTHER_NAMES[locale]:
                with self.subTest(locale=locale, name=name):
                    folder = self.folder(f"{locale}-{name}", {name: SEED, "figure.obj": FIGURE})
                    for cli, output in ((linux(locale), "linux.pcf"),
                                        (windows(locale), "windows.pcf")):
                        self.assertEqual(cli.run(folder, ["encode", name, "figure.obj",
                                                          "-o", output]), (0, b"", b""))
                    made = self.read(folder, "windows.pcf")
                    self.assertEqual(recorded_name(made), recorded)
                    self.assertEqual(made, self.read(folder, "linux.pcf"))

                    for cli, difference, rebuilt in (
                            (linux(locale), "windows.pcf", "from-windows.obj"),
                            (windows(locale), "linux.pcf", "from-linux.obj")):
                        self.assertEqual(cli.run(folder, ["decode", name, difference,
                                                          "-o", rebuilt]), (0, b"", b""))
                        self.assertEqual(self.read(folder, rebuilt)[:len(FIGURE)], FIGURE)
                    info = [cli.run(folder, ["info", "windows.pcf"])
                            for cli in (linux(locale), windows(locale))]
                    self.assertEqual(info[1], info[0])
                    self.assertEqual(info[0][1].splitlines()[0], b"seed: " + shown.encode())

    def test_both_tools_record_in_the_code_page_asked_for(self):
        folder = self.folder("asked", {"ロボット.obj": SEED, "figure.obj": FIGURE})
        for cli, output in ((linux("ru_RU.UTF-8"), "linux.pcf"),
                            (windows("ru_RU.UTF-8"), "windows.pcf")):
            self.assertEqual(cli.run(folder, ["encode", "--code-page", "932", "ロボット.obj",
                                              "figure.obj", "-o", output]), (0, b"", b""))
        self.assertEqual(recorded_name(self.read(folder, "windows.pcf")), JAPANESE[2])
        self.assertEqual(self.read(folder, "windows.pcf"), self.read(folder, "linux.pcf"))

    def test_both_tools_decode_difference_files_made_by_hand_in_every_language(self):
        for name, recorded in HAND_MADE:
            with self.subTest(name=name):
                folder = self.folder(f"hand-made-{name}",
                                     {name: SEED, "robot.pcf": hand_made_difference(recorded)})
                for cli, rebuilt in ((linux("C"), "linux.obj"),
                                     (windows(RUSSIAN[0]), "russian.obj"),
                                     (windows(JAPANESE[0]), "japanese.obj")):
                    self.assertEqual(cli.run(folder, ["decode", name, "robot.pcf", "-o", rebuilt]),
                                     (0, b"", b""))
                    self.assertEqual(self.read(folder, rebuilt), FIGURE)

    def test_window_records_in_the_code_page_of_its_locale_and_decodes_the_linux_tools_files(self):
        for locale, name, recorded in (RUSSIAN, JAPANESE):
            with self.subTest(locale=locale):
                files = {name: SEED, "figure.obj": FIGURE}
                for number, (other, made) in enumerate(HAND_MADE):
                    files[other] = SEED
                    files[f"hand-made-{number}.pcf"] = hand_made_difference(made)
                folder = self.folder(locale, files)
                self.assertEqual(linux(locale).run(folder, ["encode", name, "figure.obj",
                                                            "-o", "linux.pcf"]), (0, b"", b""))
                path = lambda file_name: windows_path(os.path.join(folder, file_name))

                kelpo = TKelpo(WINE_RUN, KELPO, DRIVE, env=windows_environment(locale))
                self.addCleanup(kelpo.close)
                kelpo.click("EncodeItem")
                kelpo.click("SeedButton")
                kelpo.open(path(name))
                kelpo.click("TransferButton")
                kelpo.open(path("figure.obj"))
                kelpo.click("ConvertButton")
                self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
                self.assertEqual(recorded_name(self.read(folder, "figure.pcf")), recorded)
                self.assertEqual(self.read(folder, "figure.pcf"), self.read(folder, "linux.pcf"))

                # The Linux tool's file, and the hand-made ones, each against its seed.
                kelpo.click("DecodeItem")
                decoded = [("linux.pcf", name, "linux.obj")] + [
                    (f"hand-made-{number}.pcf", other, f"hand-made-{number}.obj")
                    for number, (other, _) in enumerate(HAND_MADE)]
                for difference, seed, rebuilt in decoded:
                    kelpo.click("SeedButton")
                    kelpo.open(path(seed))
                    kelpo.click("DifferenceButton")
                    kelpo.open(path(difference))
                    state = kelpo.state()
                    if seed == name:
                        self.assertEqual(state["Originalseed"]["text"], name)
                    self.assertEqual(state["NewFile"]["text"], path(rebuilt))
                    kelpo.click("ConvertButton")
                    self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete", difference)
                    self.assertEqual(self.read(folder, rebuilt), FIGURE, difference)
                kelpo.click("ExitButton")
                kelpo.process.wait(timeout=30)

                # And the other way round.
                self.assertEqual(linux(locale).run(folder, ["decode", name, "figure.pcf",
                                                            "-o", "from-window.obj"]),
                                 (0, b"", b""))
                self.assertEqual(self.read(folder, "from-window.obj")[:len(FIGURE)], FIGURE)


if __name__ == "__main__":
    unittest_main.main([])
