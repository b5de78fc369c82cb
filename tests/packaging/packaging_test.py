"""The install as a desktop sees it: files, menu entry, icons, software-centre data, file type,
manual pages, and the .deb that carries them, as the build was configured
(KELPO_SCREENSHOT_URL names where the software centres' screenshot is published, or nothing).

Each test installs the build into its own temporary folder (cmake --install --prefix) and
checks it with the tools a desktop or Debian uses. Run by ctest, one test class per test
(`packaging_test.py CLASS`), with KELPO_BUILD_DIR, KELPO_SOURCE_DIR, KELPO_CMAKE,
KELPO_CPACK and KELPO_SCREENSHOT_URL set (see CMakeLists.txt here).
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import unittest_main  # noqa: E402

APP_ID = "net.quillmesh.kelpo"
MIME_TYPE = "application/x-kelpo-pcf"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
HERE = Path(__file__).resolve().parent


def setting(name):
    return os.environ[name]


def run(command, env=None, check=True, umask=-1):
    """Runs a tool and returns what it printed on standard output and standard error."""
    done = subprocess.run(
        [str(part) for part in command],
        env=env,
        umask=umask,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
        check=False,
    )
    if check and done.returncode != 0:
        raise AssertionError(
            f"{' '.join(map(str, command))} exited with {done.returncode}:\n"
            f"{done.stdout}{done.stderr}"
        )
    return done


def expected_files():
    lines = (HERE / "installed_files.txt").read_text().splitlines()
    return sorted(line for line in lines if line and not line.startswith("#"))


def png_size(path):
    """Width and height from a PNG's header chunk."""
    data = Path(path).read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", data[16:24])


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    for line in Path(path).read_text().splitlines():
        if line.startswith("["):
            group = line.strip("[]")
        elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key] = value
    return keys


class StagedTest(unittest.TestCase):
    """A test with a fresh install under root / "usr", as a package would lay it out."""

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="kelpo-packaging-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.prefix = self.root / "usr"
        run(
            [
                setting("KELPO_CMAKE"),
                "--install",
                setting("KELPO_BUILD_DIR"),
                "--prefix",
                self.prefix,
            ]
        )
        self.share = self.prefix / "share"

    def folder(self, name):
        path = self.root / name
        path.mkdir()
        return path

    def isolated_environment(self, **more):
        """No settings of this machine's user or desktop, only the staged data."""
        env = {"PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8", "XDG_DATA_DIRS": str(self.share)}
        for variable, name in (
            ("HOME", "home"),
            ("XDG_DATA_HOME", "data-home"),
            ("XDG_CONFIG_HOME", "config-home"),
            ("XDG_CONFIG_DIRS", "config-dirs"),
        ):
            folder = self.root / name
            folder.mkdir(exist_ok=True)
            env[variable] = str(folder)
        env.update(more)
        return env


class InstalledFiles(StagedTest):
    def test_install_lays_out_exactly_the_expected_files(self):
        installed = sorted(
            str(path.relative_to(self.prefix))
            for path in self.prefix.rglob("*")
            if not path.is_dir()
        )
        self.assertEqual(installed, expected_files())

    def test_programs_alone_are_executable(self):
        for name in expected_files():
            with self.subTest(name):
                mode = (self.prefix / name).stat().st_mode & 0o777
                self.assertEqual(oct(mode), oct(0o755 if name.startswith("bin/") else 0o644))


class DesktopEntry(StagedTest):
    def setUp(self):
        super().setUp()
        self.entry = self.share / "applications" / f"{APP_ID}.desktop"

    def test_entry_passes_desktop_file_validate_without_a_remark(self):
        done = run(["desktop-file-validate", self.entry])
        self.assertEqual(done.stdout + done.stderr, "")

    def test_entry_starts_kelpo_with_the_chosen_pcf(self):
        keys = desktop_entry(self.entry)
        self.assertEqual(keys["Name"], "Quillmesh Kelpo")
        self.assertEqual(keys["Exec"], "kelpo %f")
        self.assertTrue((self.prefix / "bin" / keys["TryExec"]).is_file())
        self.assertIn("Graphics", keys["Categories"].split(";"))
        self.assertIn(MIME_TYPE, keys["MimeType"].split(";"))

    def test_icon_is_in_the_hicolor_theme_at_every_size(self):
        icon = desktop_entry(self.entry)["Icon"]
        theme = self.share / "icons" / "hicolor"
        self.assertTrue((theme / "scalable" / "apps" / f"{icon}.svg").is_file())
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(
                    png_size(theme / f"{size}x{size}" / "apps" / f"{icon}.png"), (size, size)
                )

    def test_desktop_database_offers_kelpo_for_the_pcf_type(self):
        applications = self.share / "applications"
        run(["update-desktop-database", applications])
        env = self.isolated_environment(XDG_CURRENT_DESKTOP="X-Generic")
        done = run(["xdg-mime", "query", "default", MIME_TYPE], env=env)
        self.assertEqual(done.stdout.strip(), f"{APP_ID}.desktop")


class Metainfo(StagedTest):
    def setUp(self):
        super().setUp()
        self.path = self.share / "metainfo" / f"{APP_ID}.metainfo.xml"
        self.text = self.path.read_text()

    def test_metainfo_passes_appstreamcli_validate_without_a_remark(self):
        done = run(["appstreamcli", "validate", "--no-net", "--pedantic", self.path])
        remarks = [line for line in done.stdout.splitlines() if re.match(r"[EWIP]: ", line)]
        self.assertEqual(remarks, [])

    def test_metainfo_names_what_is_installed(self):
        launchable = re.search(r'<launchable type="desktop-id">([^<]+)<', self.text).group(1)
        self.assertTrue((self.share / "applications" / launchable).is_file())
        for binary in re.findall(r"<binary>([^<]+)<", self.text):
            with self.subTest(binary=binary):
                self.assertTrue((self.prefix / "bin" / binary).is_file())
        self.assertEqual(re.findall(r"<mediatype>([^<]+)<", self.text), [MIME_TYPE])

    def test_screenshot_is_named_only_where_it_is_published(self):
        published = setting("KELPO_SCREENSHOT_URL")
        images = re.findall(r'<image type="source" width="(\d+)" height="(\d+)">([^<]+)<', self.text)
        if not published:
            self.assertNotIn("<screenshot", self.text)
            return
        screenshot = Path(setting("KELPO_SOURCE_DIR")) / "docs" / "window.png"
        self.assertEqual(images, [(*map(str, png_size(screenshot)), published)])


class MimeType(StagedTest):
    """The staged type alongside shared-mime-info's own, as on an installed system: other
    types claim *.pcf too."""

    def setUp(self):
        super().setUp()
        mime = self.share / "mime"
        shutil.copy("/usr/share/mime/packages/freedesktop.org.xml", mime / "packages")
        run(["update-mime-database", mime], env=self.isolated_environment())
        self.files = self.folder("files")

    def difference_file(self):
        (self.files / "seed.obj").write_text("v 0.1 0.2 0.3\nv 0.4 0.5 0.6\n")
        (self.files / "robot.obj").write_text("v 0.1 0.2 0.3\nv 0.4 0.7 0.6\nf 1 2\n")
        run(
            [
                self.prefix / "bin" / "kelpo-cli",
                "encode",
                self.files / "seed.obj",
                self.files / "robot.obj",
            ]
        )
        return (self.files / "robot.pcf").read_bytes()

    def test_pcf_is_known_by_its_name_and_by_its_signature(self):
        pcf = self.difference_file()
        # A font in the Portable Compiled Format, which begins "\x01fcp", and a text.
        font = b"\x01fcp\x08\x00\x00\x00" + bytes(64)
        text = b"[main]\nHost=vpn\n"
        cases = [
            ("robot.pcf", pcf, MIME_TYPE),
            ("ROBOT.PCF", pcf, MIME_TYPE),
            ("robot", pcf, MIME_TYPE),
            ("robot.dat", pcf, MIME_TYPE),
            ("font.pcf", font, "application/x-font-pcf"),
            ("notes.pcf", text, None),
        ]
        # GNOME's lookup (GIO), and xdg-mime's own elsewhere (File::MimeInfo).
        for desktop in ("GNOME", "X-Generic"):
            env = self.isolated_environment(XDG_CURRENT_DESKTOP=desktop)
            for name, content, expected in cases:
                with self.subTest(desktop=desktop, file=name):
                    (self.files / name).write_bytes(content)
                    found = run(["xdg-mime", "query", "filetype", self.files / name], env=env)
                    if expected:
                        self.assertEqual(found.stdout.strip(), expected)
                    else:
                        self.assertNotIn(found.stdout.strip(), ("", MIME_TYPE))

    def test_type_shows_as_poser_coded_figure_with_the_kelpo_icon(self):
        described = (self.share / "mime" / "application" / "x-kelpo-pcf.xml").read_text()
        self.assertIn("<comment>Poser Coded Figure</comment>", described)
        (self.files / "robot.pcf").write_bytes(self.difference_file())
        env = self.isolated_environment()
        done = run(
            ["gio", "info", "--attributes=standard::icon", self.files / "robot.pcf"], env=env
        )
        icons = re.search(r"standard::icon: (.*)", done.stdout).group(1).split(", ")
        self.assertEqual(icons[0], APP_ID)


def man_text(path, width=200):
    """A manual page as man shows it, without fonts, on lines of the given width."""
    source = gzip.decompress(Path(path).read_bytes()).decode()
    done = subprocess.run(
        ["groff", "-man", "-Tascii", "-P-cbou", f"-rLL={width}n"],
        input=source,
        capture_output=True,
        text=True,
        check=True,
    )
    return done.stdout


def section(text, title):
    """The body lines of one section of a rendered manual page."""
    lines = text.splitlines()
    start = lines.index(title) + 1
    end = next((i for i in range(start, len(lines)) if re.match(r"[A-Z]", lines[i])), len(lines))
    return [line for line in lines[start:end] if line.strip()]


def tags(source, title):
    """The terms of the .TP entries of one section of a manual page's source, as printed."""
    found, inside, tag_next = [], False, False
    for line in source.splitlines():
        if line.startswith(".SH"):
            inside = line[3:].strip().strip('"') == title
        elif inside and line.startswith(".TP"):
            tag_next = True
        elif inside and tag_next:
            term = re.sub(r"^\.[A-Z]+ ?", "", line).replace('"', "").replace("\\-", "-")
            found.append(" ".join(term.split()))
            tag_next = False
    return found


class ManPages(StagedTest):
    def setUp(self):
        super().setUp()
        self.pages = self.share / "man" / "man1"
        self.help = run([self.prefix / "bin" / "kelpo-cli", "--help"]).stdout

    def test_pages_render_without_a_warning(self):
        # As lintian checks them.
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        for page in ("kelpo.1.gz", "kelpo-cli.1.gz"):
            with self.subTest(page):
                done = run(
                    ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", self.pages / page],
                    env=env,
                )
                self.assertEqual(done.stderr, "")

    def test_synopsis_is_the_usage(self):
        usage = [line.strip() for line in self.help.split("\n\n")[0].splitlines()]
        usage[0] = usage[0].removeprefix("usage:").strip()
        synopsis = [
            line.strip() for line in section(man_text(self.pages / "kelpo-cli.1.gz"), "SYNOPSIS")
        ]
        self.assertEqual(synopsis, usage)

    def test_commands_and_options_are_those_of_help(self):
        source = gzip.decompress((self.pages / "kelpo-cli.1.gz").read_bytes()).decode()
        blocks = self.help.split("\n\n")
        commands = [line.split()[0] for line in blocks[1].splitlines()]
        # Each option's short and long names, as the option list shows them.
        options = [
            re.match(r"\s*(-\w, )?(--[\w-]+)", line).group(1, 2)
            for line in blocks[2].splitlines()
            if line.lstrip().startswith("-")
        ]
        options = [((short or "").rstrip(", "), long) for short, long in options]
        documented = [
            ((re.findall(r"(?<![\w-])-\w\b", term) or [""])[0], re.findall(r"--[\w-]+", term)[0])
            for term in tags(source, "OPTIONS")
        ]
        self.assertEqual(tags(source, "COMMANDS"), commands)
        self.assertEqual(documented, options)


class DebPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = Path(tempfile.mkdtemp(prefix="kelpo-deb-"))
        # Packed by someone whose files are theirs alone: the package must not show it.
        run(
            [
                setting("KELPO_CPACK"),
                "-G",
                "DEB",
                "--config",
                Path(setting("KELPO_BUILD_DIR")) / "CPackConfig.cmake",
                "-B",
                cls.root,
            ],
            umask=0o077,
        )
        packages = sorted(cls.root.glob("kelpo_*.deb"))
        if len(packages) != 1:
            raise AssertionError(f"cpack made {packages}, not one kelpo_*.deb")
        cls.package = packages[0]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "--field", self.package, name]).stdout.strip()

    def test_lintian_finds_no_error_or_warning(self):
        # Lintian leaves a cache file in its temporary folder: this one goes with the package.
        scratch = self.root / "lintian"
        scratch.mkdir()
        done = run(["lintian", "--fail-on", "error,warning", self.package],
                   env=dict(os.environ, TMPDIR=str(scratch)), check=False)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_everything_in_it_is_readable_by_everyone_whatever_the_packers_umask(self):
        listing = run(["dpkg-deb", "--contents", self.package]).stdout.splitlines()
        modes = {line.split()[-1]: line.split()[0] for line in listing}
        programs = {"./usr/bin/kelpo", "./usr/bin/kelpo-cli"}
        for path, mode in modes.items():
            with self.subTest(path):
                if mode.startswith("d"):
                    self.assertEqual(mode, "drwxr-xr-x")
                else:
                    self.assertEqual(mode, "-rwxr-xr-x" if path in programs else "-rw-r--r--")

    def test_depends_on_the_qt6_libraries_it_links(self):
        depends = [item.split()[0] for item in self.field("Depends").split(", ")]
        for library in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libstdc++6", "libc6"):
            with self.subTest(library):
                self.assertIn(library, depends)

    def test_holds_the_install_under_usr(self):
        listing = run(["dpkg-deb", "--contents", self.package]).stdout.splitlines()
        files = sorted(
            line.split()[-1].removeprefix("./usr/") for line in listing if not line.startswith("d")
        )
        self.assertEqual(files, expected_files())
        self.assertEqual(self.field("Package"), "kelpo")


if __name__ == "__main__":
    unittest_main.main()
