#!/usr/bin/python3
"""The code page conversions of the Windows build under Wine against the Linux build's.

Each build lists what it reads for every byte, every two-byte sequence of 932, 936, 949 and 950
and what it writes for every character from U+0080 to U+FFFF in each of Windows' fourteen ANSI
code pages. Windows converts with its own tables and Linux with glibc's, held to one rule; they
must then differ in exactly the cases below, where the two tables differ and neither system
gives a character of no code page.

    usage: code_pages_match_linux.py LINUX_LISTING WINDOWS_LISTING WINE_RUN
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import unittest_main  # noqa: E402

LINUX_LISTING, WINDOWS_LISTING, WINE_RUN = (os.path.abspath(a) for a in sys.argv[1:4])

# (code page, direction, input): (Linux's answer, Windows' answer)
KNOWN_DIFFERENCES = {
    # glibc's 1255 leaves CA undefined; Windows reads it as U+05BA, HEBREW POINT HOLAM HASER.
    ("1255", "read", "CA"): ("-", "D6BA"),
    ("1255", "write", "D6BA"): ("-", "CA"),
    # 950 has two forms of four double-line box characters, A2A4 and F9F9 for U+2550 and so on;
    # each system reads both and writes another.
    ("950", "write", "E29590"): ("A2A4", "F9F9"),
    ("950", "write", "E2959E"): ("A2A5", "F9E9"),
    ("950", "write", "E295A1"): ("A2A7", "F9EB"),
    ("950", "write", "E295AA"): ("A2A6", "F9EA"),
}


def listing(command):
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                          check=True)
    answers = {}
    for line in done.stdout.decode().splitlines():
        code_page, direction, given, answer = line.split()
        answers[(code_page, direction, given)] = answer
    return answers


class CodePagesMatchLinux(unittest.TestCase):
    def test_both_builds_read_and_write_alike_but_where_their_tables_differ(self):
        linux = listing([LINUX_LISTING])
        windows = listing([WINE_RUN, WINDOWS_LISTING])
        self.assertEqual(windows.keys(), linux.keys())
        self.assertEqual(len(linux), 986888)
        differences = {key: (linux[key], windows[key]) for key in linux
                       if linux[key] != windows[key]}
        self.assertEqual(differences, KNOWN_DIFFERENCES)


if __name__ == "__main__":
    unittest_main.main([])
