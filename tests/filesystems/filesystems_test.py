#!/usr/bin/env python3
"""kelpo-cli on the file systems users keep their figures on.

exFAT and FAT through FUSE (case-insensitive, no files without a name, no links), ext4, xfs and
btrfs on loop images that lose what the program did not sync (a power cut), append-only and
immutable folders, a FUSE file system of the tests' own whose commit steps are held or fail
(gated_fs.py), and the local file system for access lists, attributes, groups, devices and inputs
that change.

Usage: filesystems_test.py KELPO_CLI [TEST_CLASS[.CASE]...]

Runs as root, or as a user for whom `sudo -n` works; whatever can be set up neither way is
skipped with its reason, and the run then exits with 77. A run is stopped mid-way as in the command-line tests: on a terminal
whose output is suspended (as after Ctrl+S), kelpo-cli blocks at its first progress bar,
which it draws once its output is begun, and goes on when the output is resumed.
"""
import grp
import hashlib
import os
import pwd
import random
import re
import resource
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import unittest_main  # noqa: E402
from scratch import make_scratch  # noqa: E402

KELPO_CLI = None  # the program under test, from the command line

# Inputs of 3 MiB each: over the 4 MiB in total above which a run on a terminal shows its bar.
LARGE = 3 << 20
# A run of small inputs takes milliseconds; one that goes on past this has hung.
HANG = 10
# The longest a stopped run may take to reach its first progress bar.
REACH_BAR = 20

SBIN = ("/usr/sbin", "/sbin")


def tool(name):
    """The path of a program, also looked for where Debian keeps system tools that a user's
    PATH leaves out; None when it is not installed."""
    return shutil.which(name) or shutil.which(name, path=os.pathsep.join(SBIN))


def text(length, salt):
    """Printable text, different for every salt, so that no difference leaves 0..255."""
    table = bytes(32 + value % 95 for value in range(256))
    return random.Random(salt).randbytes(length).translate(table)


def write(path, content):
    with open(path, "wb") as file:
        file.write(content)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def snapshot(folder):
    """Every name under the folder and what it holds, to show that a run changed nothing and
    left no temporary file behind."""
    files = {}
    for root, folders, names in os.walk(folder):
        for name in folders:
            files[os.path.relpath(os.path.join(root, name), folder)] = "<folder>"
        for name in names:
            path = os.path.join(root, name)
            mode = os.lstat(path).st_mode
            files[os.path.relpath(path, folder)] = read(path) if stat.S_ISREG(mode) else stat.filemode(mode)
    return files


def described(files):
    """A snapshot as a failure message shows it: a short content as it is, a long one by its
    length and digest."""
    def content(value):
        if not isinstance(value, bytes) or len(value) <= 40:
            return value
        return f"{len(value)} bytes {value[:12]!r}... sha256 {hashlib.sha256(value).hexdigest()[:16]}"
    return {name: content(value) for name, value in sorted(files.items())}


_sudo_works = None


def privileged(command):
    """The command as root runs it: itself when the test runs as root, through `sudo -n` when
    that asks for no password; None when it cannot run as root."""
    global _sudo_works
    if os.geteuid() == 0:
        return command
    if _sudo_works is None:
        _sudo_works = shutil.which("sudo") is not None and subprocess.run(
            ["sudo", "-n", "true"], stdin=subprocess.DEVNULL, capture_output=True).returncode == 0
    return ["sudo", "-n"] + command if _sudo_works else None


def check_run(command, **options):
    completed = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, **options)
    if completed.returncode != 0:
        raise AssertionError(f"{command} exited with {completed.returncode}: "
                             f"{completed.stdout.decode(errors='replace')}{completed.stderr.decode(errors='replace')}")
    return completed


class Run:
    """One finished run of kelpo-cli: exit status, standard output and standard error."""

    def __init__(self, code, out, err):
        self.code, self.out, self.err = code, out, err

    def __repr__(self):
        return f"exit {self.code}, stdout {self.out!r}, stderr {self.err!r}"


def cli(folder, *arguments, program=None, prefix=(), timeout=HANG):
    """Runs kelpo-cli in the folder as a script would, nothing on standard input and its output
    captured. A run that outlives the timeout is killed (SIGKILL) and reported as hung."""
    command = list(prefix) + [program or KELPO_CLI] + list(arguments)
    try:
        completed = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"kelpo-cli {' '.join(arguments)} hung: still running after {timeout} s, killed")
    return Run(completed.returncode, completed.stdout.decode(errors="replace"),
               completed.stderr.decode(errors="replace"))


class StoppedRun:
    """kelpo-cli on a terminal whose output is suspended: once it blocks writing its first
    progress bar (or anything else) to standard error, it stays there until resumed or
    signalled."""

    def __init__(self, test, folder, arguments, program=None, prefix=()):
        master, self.terminal = os.openpty()
        termios.tcflow(self.terminal, termios.TCOOFF)
        self.process = subprocess.Popen(list(prefix) + [program or KELPO_CLI] + list(arguments), cwd=folder, stdin=self.terminal,
                                        stdout=self.terminal, stderr=self.terminal, start_new_session=True)
        self.screen = bytearray()
        self.reader = threading.Thread(target=self._read, args=(master,), daemon=True)
        self.reader.start()
        test.addCleanup(self._end)
        self._wait_until_blocked()

    def _read(self, master):
        # Reading fails once no one holds the terminal any more.
        try:
            while chunk := os.read(master, 65536):
                self.screen += chunk
        except OSError:
            pass
        os.close(master)

    def _blocked_writing_to_terminal(self):
        # The system call it waits in: write (1) or writev (20) on standard error (2).
        try:
            with open(f"/proc/{self.process.pid}/syscall") as file:
                fields = file.read().split()
        except OSError:
            return False
        return len(fields) > 1 and fields[0] in ("1", "20") and fields[1] == "0x2"

    def _wait_until_blocked(self):
        deadline = time.monotonic() + REACH_BAR
        while not self._blocked_writing_to_terminal():
            if self.process.poll() is not None:
                raise AssertionError(f"kelpo-cli ended (status {self.process.returncode}) before it "
                                     f"stopped at its progress bar: {self._finish()!r}")
            if time.monotonic() > deadline:
                self.process.kill()
                raise AssertionError(f"kelpo-cli neither ended nor stopped at its progress bar within {REACH_BAR} s, killed")
            time.sleep(0.005)

    def open_files(self):
        """The process's descriptors and what they lead to."""
        fds = f"/proc/{self.process.pid}/fd"
        files = {}
        for number in os.listdir(fds):
            try:
                files[int(number)] = os.readlink(os.path.join(fds, number))
            except OSError:
                pass
        return files

    def unfinished_output(self, target_folder, inputs):
        """The descriptor of the output being written: a file the process holds in the target's
        folder that is none of the inputs (an unnamed one reads '/folder/#1234 (deleted)')."""
        folder = os.path.realpath(target_folder)
        inputs = {os.path.realpath(path) for path in inputs}
        found = [(number, link) for number, link in self.open_files().items()
                 if link.startswith(folder + "/") and "/" not in link[len(folder) + 1:]
                 and link not in inputs]
        return found[0] if len(found) == 1 else None

    def _finish(self):
        """Lets the rest of the screen through and collects it, once the process has ended."""
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None
        self.process.wait()
        self.reader.join()
        return bytes(self.screen).decode(errors="replace")

    def resume(self, timeout=HANG):
        """Resumes the terminal's output; the run goes on to its end. Its exit status and the
        failure lines it printed."""
        termios.tcflow(self.terminal, termios.TCOON)
        os.close(self.terminal)
        self.terminal = None
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError(f"the resumed run hung: still running after {timeout} s, killed")
        return self.process.returncode, self.failure_lines(self._finish())

    def signal(self, number):
        """Sends the signal; the signal that ended the process, or its exit status if it exited."""
        self.process.send_signal(number)
        self._finish()
        code = self.process.returncode
        return f"signal {signal.Signals(-code).name}" if code < 0 else f"exit {code}"

    @staticmethod
    def failure_lines(screen):
        return [line for line in re.split(r"[\r\n]", screen) if line.startswith("kelpo-cli:")]

    def _end(self):
        if self.process.poll() is None:
            self.process.kill()
        self._finish()


class Scratch(unittest.TestCase):
    """A scratch folder of the test's own on the local file system, removed at the end."""

    maxDiff = None
    # Set by a class that sets folders' owners and flags, and images' file systems, from its own
    # process, as root sets them.
    RUNS_AS_ROOT = False

    def setUp(self):
        if self.RUNS_AS_ROOT and os.geteuid() != 0:
            self.skipTest("it sets owners, flags and file systems itself, which only root may, "
                          "and the test runs neither as root nor with sudo -n")
        self.root = make_scratch("kelpo-filesystems-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def folder(self, *parts, under=None):
        path = os.path.join(under or self.root, *parts)
        os.makedirs(path, exist_ok=True)
        return path

    def reference(self, seed, figure):
        """The .pcf the same encode makes on the local file system."""
        folder = tempfile.mkdtemp(dir=self.root, prefix="reference-")
        write(os.path.join(folder, "seed.obj"), seed)
        write(os.path.join(folder, "figure.obj"), figure)
        run = cli(folder, "encode", "seed.obj", "figure.obj", "-o", "out")
        self.assertEqual((run.code, run.err), (0, ""), f"the reference run failed: {run}")
        return read(os.path.join(folder, "out"))

    def require(self, *programs):
        for program in programs:
            if not tool(program):
                self.skipTest(f"{program} is not installed (scripts/install-packages filesystems)")

    def as_root(self, command, why):
        """The command as root runs it, or the test skipped: it needs root for that reason."""
        command = privileged(command)
        if command is None:
            self.skipTest(f"{why} needs root, and the test runs neither as root nor with sudo -n")
        return command

    def assertOutcome(self, actual, expected, folder, files):
        """A run's outcome, (exit status, failure text), and what the folder then holds, shown
        together when either is not as expected."""
        self.assertEqual((*actual, described(snapshot(folder))), (*expected, described(files)))

    # The file systems.

    def mount_fuse(self, kind):
        """A fresh exFAT, FAT or NTFS file system mounted through FUSE; unmounted at the end. A user
        mounts it as any user does where that works; elsewhere (/dev/fuse root's only, or a
        driver that asks for allow_other where /etc/fuse.conf gives it to no user) root mounts
        it for the user."""
        if not os.path.exists("/dev/fuse"):
            self.skipTest("there is no /dev/fuse: FUSE is not available here")
        fusermount = tool("fusermount3") or tool("fusermount")
        if not fusermount:
            self.skipTest("fusermount3 is not installed (scripts/install-packages filesystems)")
        self.require(*{"exfat": ("mkfs.exfat", "mount.exfat-fuse"), "fat": ("mkfs.fat", "fusefat"),
                        "ntfs": ("mkfs.ntfs", "ntfs-3g")}[kind])
        image = os.path.join(self.root, f"{kind}.img")
        mountpoint = self.folder(f"{kind}-mount")
        with open(image, "wb") as file:
            file.truncate(64 << 20)
        # mkfs.ntfs: quick (no zeroing), and forced, as an image is no partition.
        check_run([tool(f"mkfs.{kind}")] + (["-q", "-Q", "-F"] if kind == "ntfs" else []) + [image])

        def mount(by_root):
            """Mounts it, by root or by the user; the mount's output when that fails."""
            run_as = self.as_root if by_root else lambda command, why: command
            why = "a FUSE mount of exFAT, FAT or NTFS that the user may not make"
            if kind == "ntfs":
                command = [tool("ntfs-3g"), "-o", f"uid={os.getuid()},gid={os.getgid()}", image, mountpoint]
            elif kind == "exfat":
                device = image
                if os.geteuid() == 0 or by_root:
                    # Root's exFAT driver insists on a block device: the image through a loop device.
                    losetup = run_as(["losetup"], why)
                    device = check_run(losetup + ["--find", "--show", image]).stdout.decode().strip()
                    self.addCleanup(subprocess.run, losetup + ["-d", device], capture_output=True)
                # The files the user's own, when root mounts it.
                command = [tool("mount.exfat-fuse"), "-o", f"uid={os.getuid()},gid={os.getgid()}", device, mountpoint]
            else:
                # rw+ is fusefat's read-write mode. -s handles one request at a time, in order: a
                # file closed by a process that has ended is released before the next look.
                options = "rw+,allow_other" if by_root and os.geteuid() != 0 else "rw+"
                command = [tool("fusefat"), "-s", "-o", options, image, mountpoint]
            completed = subprocess.run(run_as(command, why), stdin=subprocess.DEVNULL, capture_output=True)
            # The tools' last word is why: fusefat first describes the volume at length.
            said = ([line for line in completed.stderr.decode().splitlines() if line.strip()] or [""])[-1]
            if completed.returncode != 0:
                return said or f"exit {completed.returncode}"
            if not os.path.ismount(mountpoint):
                # As fusefat does where mounting is refused: it ends with 0 all the same.
                return f"{os.path.basename(command[0])} mounted nothing" + (f": {said}" if said else "")
            self.addCleanup(subprocess.run, run_as([fusermount], why) + ["-u", mountpoint], capture_output=True)
            return None

        failure = None
        if os.geteuid() != 0 and os.access("/dev/fuse", os.R_OK | os.W_OK):
            failure = mount(by_root=False)
            if failure is None:
                return mountpoint
        failure = mount(by_root=True) if privileged(["true"]) or failure is None else failure
        if failure is not None:
            self.skipTest(f"{kind} cannot be mounted through FUSE here: {failure}")
        return mountpoint

    # Each kernel file system in an image of about the smallest size its mkfs takes.
    LOOP_KINDS = {"ext4": (32 << 20, ["-q", "-F"]), "xfs": (300 << 20, ["-q", "-f"]),
                  "btrfs": (114 << 20, ["-q", "-f"])}

    def mount_loop(self, kind, options=""):
        """A fresh ext4, xfs or btrfs file system in an image file, mounted through a loop device
        with the options; the image's path and the mount point. Unmounted at the end."""
        size, mkfs_options = self.LOOP_KINDS[kind]
        self.require(f"mkfs.{kind}")
        mount = self.as_root(["mount"], "mounting a loop image")
        image = os.path.join(self.root, f"{kind}.img")
        mountpoint = self.folder(f"{kind}-mount")
        with open(image, "wb") as file:
            file.truncate(size)
        check_run([tool(f"mkfs.{kind}")] + mkfs_options + [image])
        completed = subprocess.run(mount + ["-o", ",".join(["loop"] + ([options] if options else [])), image, mountpoint],
                                   stdin=subprocess.DEVNULL, capture_output=True)
        if completed.returncode != 0:
            self.skipTest(f"a {kind} loop image cannot be mounted here: {completed.stderr.decode().strip()}")
        self.addCleanup(subprocess.run, privileged(["umount", mountpoint]), capture_output=True)
        if os.geteuid() != 0:
            check_run(privileged(["chown", f"{os.getuid()}:{os.getgid()}", mountpoint]))
        return image, mountpoint

    def cut_power(self, image, mountpoint, options=""):
        """The file system stopped as a power cut stops it, losing whatever was not synced
        (FS_IOC_SHUTDOWN without flushing its log), then mounted again, its log replayed as at the
        next boot."""
        self.require("xfs_io")
        check_run(privileged([tool("xfs_io"), "-x", "-c", "shutdown", mountpoint]))
        check_run(privileged(["umount", mountpoint]))
        check_run(privileged(["mount", "-o", ",".join(["loop"] + ([options] if options else [])), image, mountpoint]))

    def mount_gated(self, *options):
        """The tests' own FUSE file system (gated_fs.py) over a fresh folder, with its options;
        the mount point and its gate. Unmounted at the end."""
        if not os.path.exists("/dev/fuse"):
            self.skipTest("there is no /dev/fuse: FUSE is not available here")
        # Debian's python3-fusepy is the system Python's, which need not be the one running this.
        python = next((candidate for candidate in dict.fromkeys((sys.executable, "/usr/bin/python3"))
                       if os.path.exists(candidate) and subprocess.run(
                           [candidate, "-c", "import importlib.util as u; "
                                             "exit(not (u.find_spec('fusepy') or u.find_spec('fuse')))"],
                           capture_output=True).returncode == 0), None)
        if python is None:
            self.skipTest("fusepy is not installed (scripts/install-packages filesystems)")
        fusermount = tool("fusermount3") or tool("fusermount")
        if not fusermount:
            self.skipTest("fusermount is not installed (scripts/install-packages filesystems)")
        command = self.as_root([python], "a FUSE mount for every user")
        backing = tempfile.mkdtemp(dir=self.root, prefix="gated-backing-")
        mountpoint = tempfile.mkdtemp(dir=self.root, prefix="gated-mount-")
        os.chmod(mountpoint, 0o755)
        os.chmod(backing, 0o755)
        process = subprocess.Popen(command + [os.path.join(os.path.dirname(os.path.abspath(__file__)), "gated_fs.py"),
                                              backing, mountpoint, *options],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        gate = Gate(process)
        self.addCleanup(gate.close)
        self.addCleanup(process.wait)
        self.addCleanup(subprocess.run, privileged([fusermount, "-u", mountpoint]), capture_output=True)
        self.addCleanup(gate.release)
        if gate.next_word() != "ready":
            process.kill()
            self.skipTest(f"gated_fs.py could not mount: {process.communicate()[1].decode().strip()}")
        return mountpoint, gate

    def as_nobody(self):
        """The prefix that runs a command as the user nobody, and the program where nobody may
        run it: a test run from a private clone has it in a folder only its owner enters."""
        self.require("setpriv")
        setpriv = self.as_root([tool("setpriv")], "running as another user")
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            self.skipTest("there is no user nobody")
        os.chmod(self.root, 0o755)
        tools = self.folder("tools")
        os.chmod(tools, 0o755)
        program = os.path.join(tools, "kelpo-cli")
        shutil.copy(KELPO_CLI, program)
        os.chmod(program, 0o755)
        return setpriv + [f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups", "--"], program, nobody


class Gate:
    """The pipes through which gated_fs.py says what it holds (its standard output) and the test
    lets it go (its standard input)."""

    def __init__(self, process):
        self.report = process.stdout.fileno()
        self.process = process
        self.closed = False

    def next_word(self):
        """What the file system said next; empty when it ended or said nothing for HANG s."""
        words = b""
        while not words.endswith(b"\n"):
            ready, _, _ = select.select([self.report], [], [], HANG)
            if not ready:
                return ""
            chunk = os.read(self.report, 1)
            if not chunk:
                return ""
            words += chunk
        return words.decode().strip()

    def release(self):
        if not self.closed:
            try:
                self.process.stdin.write(b"x")
                self.process.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass

    def close(self):
        if not self.closed:
            self.closed = True
            for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
                stream.close()


FUSE_KINDS = ("exfat", "fat")
# The file systems of USB sticks, SD cards and Windows disks, as Linux mounts them.
OTHER_SYSTEMS_KINDS = FUSE_KINDS + ("ntfs",)


def outcome(run):
    return run.code, run.err


class OtherSystemsFileSystemsTest(Scratch):
    """exFAT and FAT (one file under two spellings, no files without a name, no links), and
    NTFS through ntfs-3g."""

    def test_output_that_is_the_seed_by_another_spelling_is_refused(self):
        seed, figure = text(30000, 1), text(32000, 2)
        local = self.folder("local")
        write(os.path.join(local, "robot.obj"), seed)
        write(os.path.join(local, "figure.obj"), figure)
        made = cli(local, "encode", "robot.obj", "figure.obj", "-o", "Robot.pcf")
        self.assertEqual(outcome(made), (0, ""))
        pcf = read(os.path.join(local, "Robot.pcf"))
        # Where the spellings are two names, the other spelling is a new file.
        control = self.folder("control")
        write(os.path.join(control, "seed.obj"), seed)
        write(os.path.join(control, "figure.obj"), figure)
        self.assertOutcome(outcome(cli(control, "encode", "seed.obj", "figure.obj", "-o", "SEED.OBJ")), (0, ""),
                           control, {"seed.obj": seed, "figure.obj": figure, "SEED.OBJ": self.reference(seed, figure)})

        cases = [
            # the folder's files, the run, its failure
            ({"robot.obj": seed, "Robot.pcf": pcf}, ["decode", "robot.obj", "Robot.pcf", "-f"],
             "kelpo-cli: Robot.obj: Output would replace the seed\n"),
            ({"seed.obj": seed, "figure.obj": figure}, ["encode", "seed.obj", "figure.obj", "-o", "SEED.OBJ", "-f"],
             "kelpo-cli: SEED.OBJ: Output would replace the seed\n"),
        ]
        for kind in FUSE_KINDS:
            with self.subTest(kind):
                mountpoint = self.mount_fuse(kind)
                for number, (files, arguments, failure) in enumerate(cases):
                    with self.subTest(kind, run=" ".join(arguments)):
                        folder = self.folder(f"case{number}", under=mountpoint)
                        for name, content in files.items():
                            write(os.path.join(folder, name), content)
                        self.assertOutcome(outcome(cli(folder, *arguments)), (1, failure), folder, files)

    def test_new_output_appears_alone_and_keeps_a_file_made_meanwhile(self):
        seed, figure = text(30000, 1), text(32000, 2)
        expected = self.reference(seed, figure)
        big_seed, big_figure = text(LARGE, 3), text(LARGE, 4)
        for kind in OTHER_SYSTEMS_KINDS:
            with self.subTest(kind):
                mountpoint = self.mount_fuse(kind)
                with self.subTest(kind, case="new output"):
                    folder = self.folder("new", under=mountpoint)
                    write(os.path.join(folder, "seed.obj"), seed)
                    write(os.path.join(folder, "figure.obj"), figure)
                    before = snapshot(folder)
                    run = cli(folder, "encode", "seed.obj", "figure.obj", "-o", "new.pcf")
                    self.assertOutcome(outcome(run), (0, ""), folder, {**before, "new.pcf": expected})
                with self.subTest(kind, case="a file made at the name during the run"):
                    folder = self.folder("meanwhile", under=mountpoint)
                    write(os.path.join(folder, "seed.obj"), big_seed)
                    write(os.path.join(folder, "figure.obj"), big_figure)
                    before = snapshot(folder)
                    stopped = StoppedRun(self, folder, ["encode", "seed.obj", "figure.obj", "-o", "new.pcf"])
                    write(os.path.join(folder, "new.pcf"), b"another program's file")
                    self.assertOutcome(stopped.resume(),
                                       (1, ["kelpo-cli: new.pcf: File already exists (use -f to replace it)"]),
                                       folder, {**before, "new.pcf": b"another program's file"})

    def test_existing_output_is_replaced_when_asked(self):
        seed, figure = text(30000, 1), text(32000, 2)
        expected = self.reference(seed, figure)
        for kind in OTHER_SYSTEMS_KINDS:
            with self.subTest(kind):
                folder = self.folder("replace", under=self.mount_fuse(kind))
                write(os.path.join(folder, "seed.obj"), seed)
                write(os.path.join(folder, "figure.obj"), figure)
                write(os.path.join(folder, "figure.pcf"), b"the user's earlier file")
                before = snapshot(folder)
                run = cli(folder, "encode", "seed.obj", "figure.obj", "-f")
                self.assertOutcome(outcome(run), (0, ""), folder, {**before, "figure.pcf": expected})


class ShortNamesTest(Scratch):
    """Outputs with one-character names: a temporary name is not bound to the target's length."""

    SINGLE = [str(digit) for digit in range(10)] + list("abcdef")

    def test_output_beside_every_one_character_name(self):
        seed, figure = text(30000, 1), text(32000, 2)
        expected = self.reference(seed, figure)
        places = [("local", lambda: self.root)] + [(kind, lambda kind=kind: self.mount_fuse(kind)) for kind in FUSE_KINDS]
        for label, place in places:
            with self.subTest(label):
                folder = self.folder("names", under=place())
                write(os.path.join(folder, "seed.obj"), seed)
                write(os.path.join(folder, "figure.obj"), figure)
                for name in self.SINGLE:
                    write(os.path.join(folder, name), name.encode())
                before = snapshot(folder)
                run = cli(folder, "encode", "seed.obj", "figure.obj", "-o", "a", "-f")
                self.assertOutcome(outcome(run), (0, ""), folder, {**before, "a": expected})

    def test_one_character_output_on_exfat(self):
        seed, figure = text(30000, 1), text(32000, 2)
        expected = self.reference(seed, figure)
        mountpoint = self.mount_fuse("exfat")
        with self.subTest("replacing 7, 32 times in a row"):
            folder = self.folder("seven", under=mountpoint)
            write(os.path.join(folder, "seed.obj"), seed)
            write(os.path.join(folder, "figure.obj"), figure)
            write(os.path.join(folder, "7"), b"the user's earlier file")
            after = {**snapshot(folder), "7": expected}
            for attempt in range(1, 33):
                run = cli(folder, "encode", "seed.obj", "figure.obj", "-o", "7", "-f")
                self.assertEqual((attempt, outcome(run), described(snapshot(folder))),
                                 (attempt, (0, ""), described(after)))

        with self.subTest("stopped mid-way"):
            folder = self.folder("seven-stopped", under=mountpoint)
            write(os.path.join(folder, "seed.obj"), text(LARGE, 3))
            write(os.path.join(folder, "figure.obj"), text(LARGE, 4))
            write(os.path.join(folder, "7"), b"the user's earlier file")
            before = set(os.listdir(folder))
            stopped = StoppedRun(self, folder, ["encode", "seed.obj", "figure.obj", "-o", "7", "-f"])
            added = sorted(set(os.listdir(folder)) - before)
            self.assertTrue(len(added) == 1 and added[0].startswith(".kelpo-"), f"names added mid-way: {added}")
            self.assertEqual(stopped.resume(), (0, []))
            self.assertEqual(set(os.listdir(folder)), before)


class PowerCutTest(Scratch):
    """ext4 whose journal would be committed only after 300 s: what the image holds right after
    the run is what a power cut would leave, once the journal is replayed."""

    def test_finished_output_is_on_the_disk(self):
        self.require("e2fsck", "debugfs")
        seed, figure = text(200000, 1), text(210000, 2)
        expected = self.reference(seed, figure)
        image, mountpoint = self.mount_loop("ext4", "commit=300")
        write(os.path.join(mountpoint, "seed.obj"), seed)
        write(os.path.join(mountpoint, "figure.obj"), figure)
        write(os.path.join(mountpoint, "old.pcf"), b"the user's earlier file")
        check_run(["sync", "-f", mountpoint])
        cases = [
            ("a new file", ["-o", "new.pcf"], "new.pcf"),
            ("replacing a file", ["-o", "old.pcf", "-f"], "old.pcf"),
        ]
        for label, options, name in cases:
            with self.subTest(label):
                self.assertEqual(outcome(cli(mountpoint, "encode", "seed.obj", "figure.obj", *options)), (0, ""))
                # The power cut: the image as it is now, its journal replayed as at the next boot.
                copy = os.path.join(self.root, "after-power-cut.img")
                shutil.copyfile(image, copy)
                fsck = subprocess.run([tool("e2fsck"), "-fy", copy], stdin=subprocess.DEVNULL, capture_output=True)
                self.assertLess(fsck.returncode, 4, fsck.stdout.decode() + fsck.stderr.decode())
                on_disk = subprocess.run([tool("debugfs"), "-R", f"cat /{name}", copy],
                                         stdin=subprocess.DEVNULL, capture_output=True)
                lookup = re.sub(r"^debugfs .*\n", "", on_disk.stderr.decode()).strip()
                self.assertEqual(described({name: on_disk.stdout}), described({name: expected}),
                                 f"/{name} after the power cut {lookup}")


class DropBoxPowerCutTest(Scratch):
    """Folders the user may write into but not list: a drop box (1733, root's) and a folder of
    the user's own without the right to read it (0333). The output a run says it wrote there,
    new or replacing, is on the disk after a power cut right after, on ext4, xfs and btrfs."""

    RUNS_AS_ROOT = True

    KINDS = (("ext4", "commit=300"), ("xfs", ""), ("btrfs", "commit=300"))

    def test_output_in_a_folder_that_cannot_be_listed_is_on_the_disk(self):
        prefix, program, nobody = self.as_nobody()
        seed, figure = text(200000, 1), text(210000, 2)
        expected = self.reference(seed, figure)
        folders = (("drop", 0o1733, 0), ("unlisted", 0o333, nobody.pw_uid))
        for kind, options in self.KINDS:
            with self.subTest(kind):
                image, mountpoint = self.mount_loop(kind, options)
                os.chmod(mountpoint, 0o755)
                for name, content in (("seed.obj", seed), ("figure.obj", figure)):
                    write(os.path.join(mountpoint, name), content)
                    os.chmod(os.path.join(mountpoint, name), 0o644)
                for folder, mode, owner in folders:
                    path = os.path.join(mountpoint, folder)
                    os.mkdir(path)
                    write(os.path.join(path, "old.pcf"), b"the user's earlier file")
                    os.chown(os.path.join(path, "old.pcf"), nobody.pw_uid, nobody.pw_gid)
                    os.chown(path, owner, 0)
                    os.chmod(path, mode)
                check_run(["sync", "-f", mountpoint])
                # Each run's own power cut: a later run's sync would put an earlier one's name
                # on the disk too.
                for folder, _, _ in folders:
                    for label, arguments, name in (("a new output", [], "new.pcf"), ("a replacement", ["-f"], "old.pcf")):
                        run = cli(mountpoint, "encode", "seed.obj", "figure.obj", "-o", f"{folder}/{name}", *arguments,
                                  prefix=prefix, program=program)
                        self.cut_power(image, mountpoint, options)
                        path = os.path.join(mountpoint, folder, name)
                        on_disk = read(path) if os.path.exists(path) else "<missing>"
                        shown = f"{folder}/{name}"
                        self.assertEqual((label, outcome(run), described({shown: on_disk})),
                                         (label, (0, ""), described({shown: expected})))


class SlowCommitTest(Scratch):
    """A file system whose commit takes its time or fails (gated_fs.py): a signal that comes
    while the output is put in place, or while its name is synced, cannot split the commit, and a
    sync that fails once the output is in place says so."""

    EARLIER = b"the user's earlier file"

    def start(self, gate_options, options, earlier):
        """kelpo-cli writing out.pcf on a gated file system, stopped at the held step; the run,
        its folder and what the gate said."""
        mountpoint, gate = self.mount_gated(*gate_options)
        write(os.path.join(mountpoint, "seed.obj"), self.seed)
        write(os.path.join(mountpoint, "figure.obj"), self.figure)
        if earlier:
            write(os.path.join(mountpoint, "out.pcf"), earlier)
        process = subprocess.Popen([KELPO_CLI, "encode", "seed.obj", "figure.obj", "-o", "out.pcf", *options],
                                   cwd=mountpoint, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, mountpoint, gate

    def finish(self, process, gate):
        gate.release()
        try:
            _, err = process.communicate(timeout=HANG)
        except subprocess.TimeoutExpired:
            process.kill()
            raise AssertionError(f"kelpo-cli still running {HANG} s after the step was let go, killed")
        code = process.returncode
        return f"signal {signal.Signals(-code).name}" if code < 0 else f"exit {code}", err.decode()

    def setUp(self):
        super().setUp()
        self.seed, self.figure = text(30000, 1), text(32000, 2)
        self.expected = self.reference(self.seed, self.figure)

    def test_signal_during_the_commit_changes_nothing_or_completes(self):
        cases = [
            # the step held, the run's options, the target before
            ("the rename onto the target", ["--hold-publish", "out.pcf"], ["-f"], self.EARLIER),
            ("the link of a new output", ["--hold-publish", "out.pcf"], [], None),
            ("the folder's sync after a replacement", ["--hold-folder-sync"], ["-f"], self.EARLIER),
            ("the folder's sync after a new output", ["--hold-folder-sync"], [], None),
        ]
        for label, gate_options, options, earlier in cases:
            with self.subTest(label):
                process, mountpoint, gate = self.start(gate_options, options, earlier)
                held = gate.next_word()
                process.send_signal(signal.SIGTERM)
                ended = self.finish(process, gate)
                self.assertEqual((held, ended, described(snapshot(mountpoint))),
                                 ("held", ("exit 0", ""), described({"seed.obj": self.seed, "figure.obj": self.figure,
                                                                      "out.pcf": self.expected})))

    def test_signal_during_the_first_commit_ends_the_run_before_the_next_output(self):
        mountpoint, gate = self.mount_gated("--hold-publish", "figure.pcf")
        write(os.path.join(mountpoint, "seed.obj"), self.seed)
        write(os.path.join(mountpoint, "figure.obj"), self.figure)
        write(os.path.join(mountpoint, "second.obj"), self.figure)
        process = subprocess.Popen([KELPO_CLI, "encode", "seed.obj", "figure.obj", "second.obj"],
                                   cwd=mountpoint, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        held = gate.next_word()
        process.send_signal(signal.SIGTERM)
        self.assertEqual((held, self.finish(process, gate), described(snapshot(mountpoint))),
                         ("held", ("signal SIGTERM", ""),
                          described({"seed.obj": self.seed, "figure.obj": self.figure, "second.obj": self.figure,
                                     "figure.pcf": self.expected})))

    def test_failed_sync_after_the_rename_says_what_holds(self):
        process, mountpoint, gate = self.start(["--fail-folder-sync"], ["-f"], self.EARLIER)
        self.assertEqual((self.finish(process, gate), described(snapshot(mountpoint))),
                         (("exit 1", "kelpo-cli: out.pcf: I/O error 5 (the output is in place, "
                                     "but not known to be on the disk)\n"),
                          described({"seed.obj": self.seed, "figure.obj": self.figure, "out.pcf": self.expected})))


class WhatTheFolderForbidsTest(Scratch):
    """A folder that may not lose a name (append-only), takes none (immutable), or no longer lets
    the user write in it: the run fails before it leaves anything there, or names what it had to
    leave."""

    RUNS_AS_ROOT = True

    def test_append_only_and_immutable_folders(self):
        self.require("chattr")
        seed, figure = text(30000, 1), text(32000, 2)
        expected = self.reference(seed, figure)
        denied = (1, "kelpo-cli: box/out.pcf: File access denied\n")
        cases = [
            # the folder's flag, the run's options, the target before, the outcome, the new content
            ("+a", ["-f"], b"the user's earlier file", denied, None),
            ("+a", [], None, (0, ""), expected),
            ("+a", ["-f"], None, (0, ""), expected),
            ("+i", [], None, denied, None),
        ]
        for kind in self.LOOP_KINDS:
            _, mountpoint = self.mount_loop(kind)
            write(os.path.join(mountpoint, "seed.obj"), seed)
            write(os.path.join(mountpoint, "figure.obj"), figure)
            for number, (flag, options, earlier, expected_outcome, made) in enumerate(cases):
                with self.subTest(kind=kind, flag=flag, options=options, earlier=earlier is not None):
                    box = os.path.join(mountpoint, "box")
                    os.mkdir(box)
                    if earlier:
                        write(os.path.join(box, "out.pcf"), earlier)
                    check_run(["chattr", flag, box])
                    before = snapshot(box)
                    run = cli(mountpoint, "encode", "seed.obj", "figure.obj", "-o", "box/out.pcf", *options)
                    after = described(snapshot(box))
                    check_run(["chattr", "-a", "-i", box])
                    os.rename(box, os.path.join(mountpoint, f"done{number}"))
                    self.assertEqual((outcome(run), after),
                                     (expected_outcome, described({**before, **({"out.pcf": made} if made else {})})))

    def test_replacing_needs_the_right_to_write_the_folder(self):
        prefix, program, nobody = self.as_nobody()
        folder = self.folder("locked")
        os.chmod(folder, 0o755)
        for name, content in (("seed.obj", text(30000, 1)), ("figure.obj", text(32000, 2))):
            write(os.path.join(folder, name), content)
            # Readable by the user the run is, whatever the umask they were made under.
            os.chmod(os.path.join(folder, name), 0o644)
        write(os.path.join(folder, "out.pcf"), b"the user's earlier file")
        os.chown(os.path.join(folder, "out.pcf"), nobody.pw_uid, nobody.pw_gid)
        before = snapshot(folder)
        run = cli(folder, "encode", "seed.obj", "figure.obj", "-o", "out.pcf", "-f", prefix=prefix, program=program)
        self.assertOutcome(outcome(run), (1, "kelpo-cli: out.pcf: File access denied\n"), folder, before)

    def test_folder_that_loses_the_write_right_during_the_run(self):
        prefix, program, nobody = self.as_nobody()
        mountpoint, _ = self.mount_gated()
        for name, salt in (("seed.obj", 3), ("figure.obj", 4)):
            write(os.path.join(mountpoint, name), text(LARGE, salt))
            os.chmod(os.path.join(mountpoint, name), 0o644)
        box = os.path.join(mountpoint, "box")
        os.mkdir(box)
        os.chown(box, nobody.pw_uid, nobody.pw_gid)
        stopped = StoppedRun(self, mountpoint, ["encode", "seed.obj", "figure.obj", "-o", "box/out.pcf"],
                             program=program, prefix=prefix)
        os.chmod(box, 0o555)
        code, lines = stopped.resume()
        left = os.listdir(box)
        self.assertEqual(len(left), 1, f"left in the folder: {left}; failure {lines}")
        self.assertEqual((code, lines), (1, [f"kelpo-cli: box/out.pcf: File access denied; the unfinished output "
                                             f"{left[0]} is left in the folder, which does not let it be removed "
                                             f"(File access denied)"]))
        self.assertRegex(left[0], r"^\.kelpo-[0-9a-f]{16}\.tmp$")


class NodeAtTheTargetTest(Scratch):
    """A pipe or a socket made at the output's name during a run that may replace a file: it is
    not replaced, as it would have been refused before the run; with files without a name and
    with a temporary file alike."""

    def test_pipe_or_socket_made_during_the_run_is_kept(self):
        places = [("local", lambda: self.folder("local")), ("named temporary files", lambda: self.mount_gated()[0])]
        nodes = [("a pipe", os.mkfifo), ("a socket", make_socket)]
        for place, make_folder in places:
            folder = make_folder()
            write(os.path.join(folder, "seed.obj"), text(LARGE, 3))
            write(os.path.join(folder, "figure.obj"), text(LARGE, 4))
            for number, (node, make) in enumerate(nodes):
                with self.subTest(place=place, node=node):
                    target = f"new{number}.pcf"
                    stopped = StoppedRun(self, folder, ["encode", "seed.obj", "figure.obj", "-o", target, "-f"])
                    make(os.path.join(folder, target))
                    # All but the run's own temporary file, where it has one.
                    before = {name: content for name, content in snapshot(folder).items()
                              if not name.startswith(".kelpo-")}
                    self.assertOutcome(stopped.resume(), (1, [f"kelpo-cli: {target}: File access denied"]),
                                       folder, before)


def make_socket(path):
    with socket.socket(socket.AF_UNIX) as listener:
        listener.bind(path)


class WhatTheReplacedFileCarriesTest(Scratch):
    """A replaced file keeps its access list, attributes and mode; the output is private until
    it is complete."""

    def test_access_list_attribute_and_mode_are_kept(self):
        self.require("setfacl", "getfacl", "setfattr", "getfattr")
        seed, figure = text(30000, 1), text(32000, 2)
        expected = self.reference(seed, figure)
        folder = self.folder("acl")
        write(os.path.join(folder, "seed.obj"), seed)
        write(os.path.join(folder, "figure.obj"), figure)
        target = os.path.join(folder, "figure.pcf")
        write(target, b"the user's earlier file")
        os.chmod(target, 0o640)
        for command in (["setfacl", "-m", "u:nobody:rw,g::---", target],
                        ["setfattr", "-n", "user.note", "-v", "kept", target]):
            completed = subprocess.run(command, capture_output=True)
            if completed.returncode != 0:
                self.skipTest(f"{command[0]} does not work on {self.root}: {completed.stderr.decode().strip()}")

        def carried():
            acl = subprocess.run(["getfacl", "-p", target], capture_output=True)
            note = subprocess.run(["getfattr", "--absolute-names", "--only-values", "-n", "user.note", target],
                                  capture_output=True)
            return {"access list": (acl.stdout + acl.stderr).decode(),
                    "user.note": (note.stdout + note.stderr).decode().replace(target + ": ", ""),
                    "mode": oct(os.stat(target).st_mode & 0o7777)}

        before = carried()
        run = cli(folder, "encode", "seed.obj", "figure.obj", "-f")
        self.assertEqual((outcome(run), described({"figure.pcf": read(target)}), carried()),
                         ((0, ""), described({"figure.pcf": expected}), before))

    def test_unfinished_replacement_is_private(self):
        folder = self.folder("private")
        inputs = [os.path.join(folder, "seed.obj"), os.path.join(folder, "figure.obj")]
        write(inputs[0], text(LARGE, 3))
        write(inputs[1], text(LARGE, 4))
        target = os.path.join(folder, "figure.pcf")
        write(target, b"the user's earlier file")
        os.chmod(target, 0o640)
        stopped = StoppedRun(self, folder, ["encode", "seed.obj", "figure.obj", "-f"])
        output = stopped.unfinished_output(folder, inputs)
        self.assertIsNotNone(output, f"no unfinished output among {stopped.open_files()}")
        mode = os.stat(f"/proc/{stopped.process.pid}/fd/{output[0]}").st_mode & 0o7777
        self.assertEqual(oct(mode), oct(0o600), f"the unfinished output {output[1]}")
        self.assertEqual(stopped.resume(), (0, []))
        self.assertEqual(oct(os.stat(target).st_mode & 0o7777), oct(0o640))


class SharedFolderTest(Scratch):
    """A folder two users share through a group."""

    def free_ids(self, count):
        """Numbers that are neither a user nor a group here."""
        def taken(number):
            for lookup in (pwd.getpwuid, grp.getgrgid):
                try:
                    lookup(number)
                    return True
                except KeyError:
                    pass
            return False
        ids = [number for number in range(61000, 65000) if not taken(number)][:count]
        if len(ids) < count:
            self.skipTest("no free user and group numbers")
        return ids

    def test_replaced_file_keeps_the_group(self):
        self.require("setpriv")
        setpriv = self.as_root([tool("setpriv")], "running as other users")
        alice, bob, team = self.free_ids(3)
        seed, figure, figure2 = text(30000, 1), text(32000, 2), text(32000, 5)
        expected = self.reference(seed, figure2)
        os.chmod(self.root, 0o755)
        # The program where the other users may run it: a test run from a private clone has it
        # in a folder that only its owner enters.
        tools = self.folder("tools")
        os.chmod(tools, 0o755)
        program = os.path.join(tools, "kelpo-cli")
        shutil.copy(KELPO_CLI, program)
        os.chmod(program, 0o755)

        shared = self.folder("shared")
        for name, content in (("seed.obj", seed), ("figure.obj", figure), ("figure2.obj", figure2)):
            write(os.path.join(shared, name), content)
            os.chmod(os.path.join(shared, name), 0o644)
        check_run(privileged(["chgrp", str(team), shared]))
        check_run(privileged(["chmod", "2770", shared]))

        def as_user(uid, gid, groups, umask):
            """Runs what follows as that user, with no name here, with that umask."""
            return setpriv + [f"--reuid={uid}", f"--regid={gid}", groups, "--",
                              "/bin/sh", "-c", f'umask {umask} && exec "$0" "$@"']

        alice_made = cli(shared, "encode", "seed.obj", "figure.obj", "-o", "out.pcf",
                         prefix=as_user(alice, team, "--clear-groups", "007"), program=program)
        status = os.stat(os.path.join(shared, "out.pcf"))
        self.assertEqual((outcome(alice_made), status.st_uid, status.st_gid, oct(status.st_mode & 0o7777)),
                         ((0, ""), alice, team, oct(0o660)))

        bob_replaced = cli(shared, "encode", "seed.obj", "figure2.obj", "-o", "out.pcf", "-f",
                           prefix=as_user(bob, bob, f"--groups={team}", "022"), program=program)
        status = os.stat(os.path.join(shared, "out.pcf"))
        alice_reads = subprocess.run(as_user(alice, team, "--clear-groups", "007") + ["cat", "out.pcf"],
                                     cwd=shared, stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual((outcome(bob_replaced), status.st_gid, oct(status.st_mode & 0o7777),
                          alice_reads.returncode, alice_reads.stderr, described({"out.pcf": alice_reads.stdout})),
                         ((0, ""), team, oct(0o660), 0, b"", described({"out.pcf": expected})))


class InputsTest(Scratch):
    """What the inputs may be: no figure too large for the format, no device, no file that
    changes while it is read."""

    def test_figure_too_large_for_the_format(self):
        self.require("prlimit")
        folder = self.folder("large")
        # With the 66 bytes of its header, a difference file of inputs this long would pass the
        # 2147483647 bytes that its readers take.
        for name in ("seed.obj", "figure.obj"):
            with open(os.path.join(folder, name), "wb") as file:
                file.truncate(2147483600)
        before = sorted(os.listdir(folder))
        # The sizes tell at once: a run that began to write the 2 GB it would refuse meets a
        # file-size limit instead ("Disk full"), not minutes later.
        run = cli(folder, "encode", "seed.obj", "figure.obj", prefix=[tool("prlimit"), f"--fsize={16 << 20}", "--"],
                  timeout=60)
        self.assertEqual((outcome(run), sorted(os.listdir(folder))),
                         ((1, "kelpo-cli: figure.pcf: Range check error\n"), before))

    def test_device_is_refused_without_being_opened(self):
        folder = self.folder("device")
        write(os.path.join(folder, "figure.obj"), text(32000, 2))
        device = os.path.join(folder, "watchdog")
        # A device of the numbers kept for local use, which no driver claims: had the program
        # opened it, nothing would have happened (opening a real watchdog would arm it).
        check_run(self.as_root(["mknod", device, "c", "60", "0"], "making a device"))
        before = snapshot(folder)
        arguments = ["encode", "watchdog", "figure.obj", "-o", "new.pcf"]
        refused = (1, "kelpo-cli: watchdog: File access denied\n")
        self.assertOutcome(outcome(cli(folder, *arguments)), refused, folder, before)

        self.require("strace")
        trace = os.path.join(self.root, "trace")
        traced = cli(folder, *arguments, prefix=[tool("strace"), "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", trace])
        with open(trace) as file:
            opened = [line.strip() for line in file
                      if (match := re.search(r'open(?:at2?)?\((?:[^,]*, )?"([^"]*)"', line))
                      and os.path.basename(match.group(1)) == "watchdog"]
        self.assertEqual((outcome(traced), opened), (refused, []))

    def test_figure_saved_anew_while_it_is_read(self):
        cases = [("a new output", []), ("replacing a file", ["-f"])]
        for label, options in cases:
            with self.subTest(label):
                folder = tempfile.mkdtemp(dir=self.root)
                figure = os.path.join(folder, "figure.obj")
                write(os.path.join(folder, "seed.obj"), text(LARGE, 3))
                write(figure, text(LARGE, 4))
                if options:
                    write(os.path.join(folder, "figure.pcf"), b"the user's earlier file")
                stopped = StoppedRun(self, folder, ["encode", "seed.obj", "figure.obj", *options])
                # An editor saving the figure in place: the same file, other bytes, a later time.
                status = os.stat(figure)
                with open(figure, "r+b") as file:
                    file.truncate(0)
                    file.write(text(LARGE, 6))
                os.utime(figure, ns=(status.st_atime_ns, status.st_mtime_ns + 10 * 10**9))
                before = snapshot(folder)
                self.assertOutcome(stopped.resume(), (1, ["kelpo-cli: figure.obj: File changed while it was read"]),
                                   folder, before)


class NamedTemporaryFileTest(Scratch):
    """On exFAT the output is a named temporary file until it is complete: whatever ends the
    run, that name goes, and it goes from wherever its folder has moved."""

    SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
               signal.SIGUSR1, signal.SIGALRM, signal.SIGXCPU)

    def test_signals_leave_the_folder_as_it_was(self):
        folder = self.folder("signals", under=self.mount_fuse("exfat"))
        write(os.path.join(folder, "seed.obj"), text(LARGE, 3))
        write(os.path.join(folder, "figure.obj"), text(LARGE, 4))
        write(os.path.join(folder, "figure.pcf"), b"the user's earlier file")
        before = snapshot(folder)
        for number in self.SIGNALS:
            name = signal.Signals(number).name
            with self.subTest(name):
                stopped = StoppedRun(self, folder, ["encode", "seed.obj", "figure.obj", "-f"])
                ended = stopped.signal(number)
                after = described(snapshot(folder))
                # What one row leaves is not counted again in the next.
                for left in set(os.listdir(folder)) - set(before):
                    os.unlink(os.path.join(folder, left))
                self.assertEqual((ended, after), (f"signal {name}", described(before)))

    def test_folder_renamed_during_the_run(self):
        seed, figure = text(LARGE, 3), text(LARGE, 4)
        expected = self.reference(seed, figure)
        mountpoint = self.mount_fuse("exfat")
        write(os.path.join(mountpoint, "seed.obj"), seed)
        write(os.path.join(mountpoint, "figure.obj"), figure)
        cases = [
            # how the run ends, how it ends, what the renamed folder then holds
            ("SIGTERM", "signal SIGTERM", {}),
            ("resumed", (0, []), {"new.pcf": expected}),
        ]
        for number, (ending, ended, left) in enumerate(cases):
            with self.subTest(ending):
                target, moved = f"out{number}", f"moved{number}"
                os.mkdir(os.path.join(mountpoint, target))
                stopped = StoppedRun(self, mountpoint, ["encode", "seed.obj", "figure.obj", "-o", f"{target}/new.pcf"])
                os.rename(os.path.join(mountpoint, target), os.path.join(mountpoint, moved))
                self.assertEqual(stopped.signal(signal.SIGTERM) if ending == "SIGTERM" else stopped.resume(), ended)
                self.assertEqual(described(snapshot(os.path.join(mountpoint, moved))), described(left))
                self.assertNotIn(target, os.listdir(mountpoint))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    KELPO_CLI = os.path.abspath(sys.argv.pop(1))
    # A user for whom sudo -n works runs the classes that must be root's through it.
    named = [getattr(sys.modules[__name__], name.split(".")[0], None) for name in sys.argv[1:]]
    if os.geteuid() != 0 and any(getattr(c, "RUNS_AS_ROOT", False) for c in named) and privileged(["true"]):
        os.execvp("sudo", ["sudo", "-n", sys.executable, os.path.abspath(__file__), KELPO_CLI, *sys.argv[1:]])
    # A run ended by a signal that dumps core (SIGQUIT, SIGXCPU) leaves no core file in its folder.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    unittest_main.main(sys.argv[1:])
