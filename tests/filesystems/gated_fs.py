#!/usr/bin/env python3
"""A FUSE file system of the tests' own: a folder passed through as it is, except that the step
that puts a file in place (the rename or link onto the given name) or the sync of a folder can be
held until the test lets it go, or the sync of a folder can fail. What no kernel file system does
on request. Like exFAT and FAT through FUSE, it holds no files without a name.

Usage: gated_fs.py FOLDER MOUNTPOINT [--hold-publish NAME] [--hold-folder-sync] [--fail-folder-sync]

It writes "ready" on standard output once mounted and "held" when it holds a step, which it
lets go when a byte comes on standard input (through sudo too, which passes no other
descriptors). Mounted for every user, with the kernel checking the modes.
"""
import argparse
import errno
import os
import sys

try:
    import fusepy as fuse  # Debian's python3-fusepy
except ImportError:
    import fuse  # the same module as pip installs it


class GatedFileSystem(fuse.Operations):
    def __init__(self, folder, report, release, options):
        self.folder, self.report, self.release, self.options = folder, report, release, options

    def _real(self, path):
        return os.path.join(self.folder, path.lstrip("/"))

    def _say(self, word):
        os.write(self.report, (word + "\n").encode())

    def _hold(self):
        self._say("held")
        os.read(self.release, 1)

    def _as_caller(self, path):
        uid, gid, _ = fuse.fuse_get_context()
        os.lchown(path, uid, gid)

    def init(self, path):
        self._say("ready")

    def access(self, path, mode):
        if not os.access(self._real(path), mode):
            raise fuse.FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        status = os.lstat(self._real(path))
        return {key: getattr(status, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def readlink(self, path):
        return os.readlink(self._real(path))

    def statfs(self, path):
        status = os.statvfs(self._real(path))
        return {key: getattr(status, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
            "f_frsize", "f_namemax")}

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.lchown(self._real(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._real(path), times, follow_symlinks=False)

    def truncate(self, path, length, fh=None):
        os.truncate(self._real(path), length)

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)
        self._as_caller(self._real(path))

    def mknod(self, path, mode, dev):
        os.mknod(self._real(path), mode, dev)
        self._as_caller(self._real(path))

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        os.unlink(self._real(path))

    def symlink(self, target, source):
        os.symlink(source, self._real(target))
        self._as_caller(self._real(target))

    def _publishing(self, new):
        if os.path.basename(new) == self.options.hold_publish:
            self._hold()

    def rename(self, old, new):
        self._publishing(new)
        os.rename(self._real(old), self._real(new))

    def link(self, target, source):
        self._publishing(target)
        os.link(self._real(source), self._real(target))

    def create(self, path, mode, fi=None):
        descriptor = os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
        self._as_caller(self._real(path))
        return descriptor

    def open(self, path, flags):
        return os.open(self._real(path), flags)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def opendir(self, path):
        return 0

    def releasedir(self, path, fh):
        return 0

    def fsyncdir(self, path, datasync, fh):
        if self.options.hold_folder_sync:
            self._hold()
        if self.options.fail_folder_sync:
            raise fuse.FuseOSError(errno.EIO)
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("mountpoint")
    parser.add_argument("--hold-publish")
    parser.add_argument("--hold-folder-sync", action="store_true")
    parser.add_argument("--fail-folder-sync", action="store_true")
    options = parser.parse_args()
    filesystem = GatedFileSystem(os.path.realpath(options.folder), sys.stdout.fileno(), sys.stdin.fileno(), options)
    # One request at a time, in order; the kernel checks the modes as a local file system's.
    fuse.FUSE(filesystem, options.mountpoint, foreground=True, nothreads=True, allow_other=True,
              default_permissions=True, fsname="gated")


if __name__ == "__main__":
    sys.exit(main())
