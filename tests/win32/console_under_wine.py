#!/usr/bin/python3
"""Text on the Windows console under Wine: a console shows every name as it is, whatever its code
page; a file or a pipe receives the UTF-8 bytes.

A console's text can only be read back from its buffer: read_console.exe runs a command in a
console of its own and reports the console's output code page and its rows. console_text.exe
writes text through the console layer (platform::WriteText), as the command-line tool does.

The locales are those of users whose console code page cannot hold these names: Russian (866),
Japanese (932) and the default (437). They are compiled into the build, in LOCALES, and switch
the prefix PREFIX to their code page, so these programs run in a prefix of their own, one at a
time.

    usage: console_under_wine.py WINE_RUN READ_CONSOLE_EXE CONSOLE_TEXT_EXE KELPO_CLI_EXE
                                 LOCALES PREFIX [CLASS]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from kelpo_window import windows_path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from figures import figure_bytes  # noqa: E402
import unittest_main  # noqa: E402

WINE_RUN, READ_CONSOLE, CONSOLE_TEXT, KELPO_CLI, LOCALES, PREFIX = (
    os.path.abspath(a) for a in sys.argv[1:7])

# Each locale and the console code page Wine gives its language.
LOCALES_AND_CODE_PAGES = [("ru_RU.UTF-8", 866), ("ja_JP.UTF-8", 932), ("C.UTF-8", 437)]

NAMES = "Робот.obj ünïcödé 中文 😀"

# What read_console reports when no console could be made or read, as wine-run when Wine could
# not be started.
NO_CONSOLE = 125


def environment(locale):
    return dict(os.environ, KELPO_WINEPREFIX=PREFIX, KELPO_WINE_LOCALE=locale, LOCPATH=LOCALES)


def escaped(text):
    """Text, or bytes that may be no UTF-8, for console_text's command line: %XX for a byte that
    is no UTF-8, a line break or a per cent sign, the other characters as they are."""
    data = text.encode() if isinstance(text, str) else text
    return "".join(f"%{ord(c) & 0xFF:02X}" if c == "%" or c < " " or "\udc80" <= c <= "\udcff"
                   else c for c in data.decode(errors="surrogateescape"))


class TConsoleTest(unittest.TestCase):
    def on_console(self, locale, command, folder=None):
        """The command run in a new console: its status, the console's code page and rows."""
        done = subprocess.run([WINE_RUN, READ_CONSOLE] + command, cwd=folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                              env=environment(locale))
        if done.returncode == NO_CONSOLE:
            self.skipTest(f"no console under Wine here: {done.stderr.decode(errors='replace')}")
        report = done.stdout.decode().splitlines()
        self.assertTrue(report and report[0].startswith("code page: "), done.stderr)
        return done.returncode, int(report[0].removeprefix("code page: ")), report[1:]


class ConsoleText(TConsoleTest):
    """The console layer, through console_text.exe."""

    def console_text(self, locale, stream, texts):
        return self.on_console(locale, [windows_path(CONSOLE_TEXT), stream]
                               + [escaped(text) for text in texts])

    def test_console_shows_the_characters_whatever_its_code_page(self):
        # Each line in a write of its own, the last one no UTF-8 where it is broken.
        texts = [NAMES + "\n", "Нет.pcf: File not found\n", b"bad \xff\xc3 end\n"]
        shown = [NAMES, "Нет.pcf: File not found", "bad \ufffd\ufffd end"]
        for locale, code_page in LOCALES_AND_CODE_PAGES:
            for stream in ("output", "error"):
                with self.subTest(locale=locale, stream=stream):
                    self.assertEqual(self.console_text(locale, stream, texts),
                                     (0, code_page, shown))

    def test_console_shows_text_longer_than_one_console_write_whole_and_in_order(self):
        # 120 lines of 79 characters and a line break: 9600 UTF-16 units in one write, with a
        # character of two units where a console write of 8192 units would end (row 103).
        # Wine's console joins the halves of such a character when they come in two writes
        # (Windows' need not), so here that row shows only that nothing is lost.
        rows = [f"{number:03} " + "Ж" * 75 for number in range(120)]
        rows[102] = rows[102][:31] + "😀" + rows[102][32:]
        text = "".join(row + "\n" for row in rows)
        self.assertEqual(text.encode("utf-16-le").index("😀".encode("utf-16-le")) // 2, 8191)
        self.assertEqual(self.console_text("ru_RU.UTF-8", "output", [text]), (0, 866, rows))

    def test_files_and_pipes_receive_the_utf8_bytes(self):
        data = (NAMES + "\n").encode() + b"bad \xff\xc3 end\n"
        # As Windows' programs end their lines.
        written = data.replace(b"\n", b"\r\n")
        for locale, _ in LOCALES_AND_CODE_PAGES:
            with self.subTest(locale=locale), tempfile.TemporaryFile() as error:
                done = subprocess.run(
                    [WINE_RUN, CONSOLE_TEXT, "output", escaped(data)], stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE, stderr=error, timeout=120, env=environment(locale))
                self.assertEqual((done.returncode, done.stdout), (0, written))
                done = subprocess.run(
                    [WINE_RUN, CONSOLE_TEXT, "error", escaped(data)], stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=error, timeout=120, env=environment(locale))
                error.seek(0)
                self.assertEqual((done.returncode, error.read()), (0, written))

    def test_a_write_that_fails_says_why(self):
        read, write = os.pipe()
        os.close(read)
        with os.fdopen(write, "wb") as closed_pipe:
            done = subprocess.run([WINE_RUN, CONSOLE_TEXT, "output", "lost\n"],
                                  stdin=subprocess.DEVNULL, stdout=closed_pipe,
                                  stderr=subprocess.PIPE, timeout=120,
                                  env=environment("C.UTF-8"))
        # ERROR_NO_DATA, as Windows reports a pipe whose reader has gone, or
        # ERROR_PIPE_NOT_CONNECTED, as Wine does.
        self.assertEqual(done.returncode, 1)
        self.assertIn(done.stderr, (b"console_text: I/O error 232\r\n",
                                    b"console_text: I/O error 233\r\n"))


class CliTextOnConsole(TConsoleTest):
    """kelpo-cli.exe in cmd in a Russian console: names in its -v line, info and its failures
    show on the console as they do in a file, not each byte of a name's UTF-8 as a character of
    its own (`kelpo-cli: Ð\x9dÐµÑ\x82.pcf: File not found`)."""

    LOCALE = "ru_RU.UTF-8"

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelpo-console-")
        self.addCleanup(shutil.rmtree, self.folder)
        for name, data in (("Робот.obj", figure_bytes(12000, 1)),
                           ("фигура.obj", figure_bytes(15000, 2))):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)

    def in_cmd(self, arguments):
        return ["cmd", "/c", windows_path(KELPO_CLI)] + arguments

    def redirected(self, arguments):
        """The run's status and its lines, standard output's then standard error's."""
        done = subprocess.run([WINE_RUN] + self.in_cmd(arguments), cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                              env=environment(self.LOCALE))
        return done.returncode, (done.stdout + done.stderr).decode().splitlines()

    def test_names_show_on_the_console_as_in_a_file(self):
        encode = ["encode", "-f", "-v", "Робот.obj", "фигура.obj", "-o", "Робот.pcf"]
        status, lines = self.redirected(encode)
        self.assertEqual(status, 0, lines)
        made = os.path.getsize(os.path.join(self.folder, "Робот.pcf"))
        self.assertEqual(lines, [f"encoded фигура.obj against Робот.obj into Робот.pcf "
                                 f"({made} bytes)"])
        cases = [(encode, 0), (["info", "Робот.pcf"], 0), (["info", "Нет.pcf"], 1)]
        for arguments, expected_status in cases:
            with self.subTest(arguments=arguments):
                status, lines = self.redirected(arguments)
                self.assertEqual(status, expected_status, lines)
                self.assertEqual(self.on_console(self.LOCALE, self.in_cmd(arguments),
                                                 self.folder), (status, 866, lines))
        self.assertEqual(self.redirected(["info", "Нет.pcf"])[1],
                         ["kelpo-cli: Нет.pcf: File not found"])


if __name__ == "__main__":
    unittest_main.main(sys.argv[7:])
