"""kelpo-cli's shell completion, installed by cmake --install and loaded as each shell finds it:
bash through bash-completion's on-demand loader, fish from its vendor folder, zsh by the
#compdef line compinit reads. The completions are those each shell produces for a line typed in
a folder of OBJ, PCF and other files.

Run by ctest, one test class per test (`completion_test.py CLASS`), with KELPO_BUILD_DIR and
KELPO_CMAKE set (see CMakeLists.txt here).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import unittest_main  # noqa: E402

BASH_COMPLETION = Path("/usr/share/bash-completion/bash_completion")
HERE = Path(__file__).resolve().parent
CODE_PAGES = "874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258".split()
RUN_OPTIONS = "-o --output -c --stdout --seed-name -f --force -v --verbose -h --help".split()

# What a line typed in the scratch folder completes to, folders shown with their slash.
COMPLETIONS = [
    ("kelpo-cli -", ["-h", "--help", "-V", "--version"]),
    ("kelpo-cli e", ["encode"]),
    ("kelpo-cli encode -", RUN_OPTIONS + ["--code-page"]),
    ("kelpo-cli decode -", RUN_OPTIONS),
    ("kelpo-cli info -", ["-h", "--help"]),
    ("kelpo-cli encode ", ["a.obj", "b.OBJ", "sub/"]),
    ("kelpo-cli encode a", ["a.obj"]),
    ("kelpo-cli encode a.obj b", ["b.OBJ"]),
    ("kelpo-cli encode -f a.obj b.OBJ ", ["a.obj", "b.OBJ", "sub/"]),
    ("kelpo-cli encode sub/", ["sub/e.obj", "sub/inner/"]),
    ("kelpo-cli decode ", ["a.obj", "b.OBJ", "sub/"]),
    ("kelpo-cli decode a.obj ", ["c.pcf", "sub/"]),
    ("kelpo-cli decode a.obj c.pcf ", ["c.pcf", "sub/"]),
    ("kelpo-cli decode -o out -v a.obj ", ["c.pcf", "sub/"]),
    ("kelpo-cli decode --seed-name a.obj ", ["a.obj", "b.OBJ", "sub/"]),
    ("kelpo-cli decode - ", ["c.pcf", "sub/"]),
    ("kelpo-cli decode -- a.obj ", ["c.pcf", "sub/"]),
    ("kelpo-cli info ", ["c.pcf", "sub/"]),
    ("kelpo-cli info c.pcf ", []),
    ("kelpo-cli encode --code-page ", CODE_PAGES),
    ("kelpo-cli encode --code-page 12", [page for page in CODE_PAGES if page.startswith("12")]),
    ("kelpo-cli encode --code-page=125", [page for page in CODE_PAGES if page.startswith("125")]),
    ("kelpo-cli encode -o ", ["a.obj", "b.OBJ", "c.pcf", "d.txt", "sub/"]),
    ("kelpo-cli decode -fo ", ["a.obj", "b.OBJ", "c.pcf", "d.txt", "sub/"]),
    ("kelpo-cli decode --output=d", ["d.txt"]),
    ("kelpo-cli encode --seed-name ", []),
]


def setting(name):
    return os.environ[name]


def run(command, env, cwd=None):
    done = subprocess.run(
        [str(part) for part in command],
        env=env,
        cwd=cwd,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
        check=False,
    )
    if done.returncode != 0:
        raise AssertionError(
            f"{' '.join(map(str, command))} exited with {done.returncode}:\n"
            f"{done.stdout}{done.stderr}"
        )
    return done.stdout


class InstalledCompletion(unittest.TestCase):
    """The build installed as a user installs it in their home (--prefix ~/.local), and a
    folder to complete in."""

    shell = None

    @classmethod
    def setUpClass(cls):
        cls.root = Path(tempfile.mkdtemp(prefix="kelpo-completion-"))
        cls.home = cls.root / "home"
        cls.prefix = cls.home / ".local"
        run([setting("KELPO_CMAKE"), "--install", setting("KELPO_BUILD_DIR"), "--prefix",
             cls.prefix], env=os.environ)
        cls.share = cls.prefix / "share"
        cls.files = cls.root / "files"
        for name in ("a.obj", "b.OBJ", "c.pcf", "d.txt", "sub/e.obj", "sub/f.pcf"):
            (cls.files / name).parent.mkdir(parents=True, exist_ok=True)
            (cls.files / name).write_text("v 0 0 0\n")
        (cls.files / "sub" / "inner").mkdir()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        if self.shell and not shutil.which(self.shell):
            self.skipTest(f"{self.shell} is not installed (scripts/install-packages package-tests)")

    def environment(self, home=None, data_dirs=None):
        """Only the settings a shell needs, the installed programs first on the path (fish loads
        the completion of a command it finds); the installed share folder is found as the
        user's own data folder (~/.local/share), or as one of the system's data folders."""
        path = os.pathsep.join([str(self.prefix / "bin"), os.environ["PATH"]])
        env = {"PATH": path, "LC_ALL": "C.UTF-8"}
        env["HOME"] = str(home or self.home)
        env["XDG_DATA_DIRS"] = str(data_dirs or self.root / "no-data")
        return env


class BashCompletion(InstalledCompletion):
    shell = "bash"

    def setUp(self):
        super().setUp()
        if not BASH_COMPLETION.is_file():
            self.skipTest(f"bash-completion is not installed (no {BASH_COMPLETION})")

    def bash(self, script, *arguments, env=None):
        return run(["bash", "--norc", "--noprofile", "-c",
                    f"source {BASH_COMPLETION}\n{script}", "bash", *arguments],
                   env=env or self.environment(), cwd=self.files)

    def test_loader_finds_it_in_the_users_data_folder_and_in_a_system_one(self):
        # bash-completion's loader is the default completion, which bash runs for a command
        # without one of its own; once it has loaded the command's, it returns 124 for bash to
        # complete again with it.
        load = (
            'read -ra loader <<<"$(complete -p -D)"\n'
            '"${loader[2]}" kelpo-cli "" kelpo-cli\n'
            "echo $?\n"
            "complete -p kelpo-cli\n"
        )
        for place, env in (
            ("~/.local/share", self.environment()),
            ("XDG_DATA_DIRS", self.environment(home=self.root, data_dirs=self.share)),
        ):
            with self.subTest(place):
                self.assertEqual(self.bash(load, env=env), "124\ncomplete -F _kelpo_cli kelpo-cli\n")

    def complete(self, line):
        # The words as readline splits them (at spaces, and "=" alone), and the reply as it
        # shows it: folders with a slash, as -o filenames adds.
        words = []
        for word in line.split(" "):
            words += [part for part in re.split("(=)", word) if part] or [""]
        script = (
            "__load_completion kelpo-cli\n"
            'COMP_LINE=$1 COMP_POINT=${#1}\n'
            'shift\n'
            'COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))\n'
            'read -ra registered <<<"$(complete -p kelpo-cli)"\n'
            '"${registered[2]}" kelpo-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"\n'
            'for reply in "${COMPREPLY[@]}"; do\n'
            '    [[ -d $reply ]] && reply+=/\n'
            '    printf "%s\\n" "$reply"\n'
            "done\n"
        )
        return self.bash(script, line, *words).splitlines()

    def test_first_word_offers_the_commands_and_the_options(self):
        self.assertEqual(
            sorted(self.complete("kelpo-cli ")),
            sorted(["encode", "decode", "info", "-h", "--help", "-V", "--version"]),
        )

    def test_completions(self):
        for line, expected in COMPLETIONS:
            with self.subTest(line):
                self.assertEqual(sorted(self.complete(line)), sorted(expected))


class FishCompletion(InstalledCompletion):
    shell = "fish"

    def complete(self, line):
        # fish completes a whole word: what follows "=" is the part the table lists.
        typed = line.split(" ")[-1]
        listed = run(["fish", "-c", "complete -C $argv[1]", line], env=self.environment(),
                     cwd=self.files)
        return [
            candidate.split("\t")[0].removeprefix(typed[: typed.find("=") + 1])
            for candidate in listed.splitlines()
        ]

    def test_first_word_offers_the_commands(self):
        self.assertEqual(sorted(self.complete("kelpo-cli ")), ["decode", "encode", "info"])

    def test_completions(self):
        for line, expected in COMPLETIONS:
            with self.subTest(line):
                self.assertEqual(sorted(self.complete(line)), sorted(expected))


class ZshCompletion(InstalledCompletion):
    shell = "zsh"
    # Where no operand is left, zsh offers the options without a "-" typed.
    OWN_COMPLETIONS = {"kelpo-cli info c.pcf ": ["-h", "--help"]}

    def setUp(self):
        super().setUp()
        self.functions = self.share / "zsh" / "vendor-completions"

    def complete(self, line):
        listed = run(["zsh", "-f", HERE / "complete_in_zsh.zsh", self.functions, line],
                     env=self.environment(), cwd=self.files)
        return sorted(listed.splitlines())

    def test_installed_where_zsh_looks_under_usr(self):
        fpath = run(["zsh", "-f", "-c", "print -rl -- $fpath"], env=self.environment())
        self.assertIn(f"/usr/{self.functions.relative_to(self.prefix)}", fpath.splitlines())

    def test_first_word_offers_the_commands(self):
        self.assertEqual(self.complete("kelpo-cli "), ["decode", "encode", "info"])

    def test_completions(self):
        for line, expected in COMPLETIONS:
            with self.subTest(line):
                expected = self.OWN_COMPLETIONS.get(line, expected)
                self.assertEqual(self.complete(line), sorted(expected))


if __name__ == "__main__":
    unittest_main.main()
