"""Where the Python tests make their scratch folders."""

import os
import stat
import tempfile


def scratch_base():
    """The temporary folder, except for root where other users cannot reach into it (a private
    TMPDIR, as libpam-tmpdir sets): root's tests run the tool as a user without privileges on
    their files, so theirs go in /tmp then."""
    temporary = tempfile.gettempdir()
    if os.geteuid() != 0:
        return temporary
    folder = os.path.realpath(temporary)
    while True:
        if not os.stat(folder).st_mode & stat.S_IXOTH:
            return "/tmp"
        if folder == os.path.dirname(folder):
            return temporary
        folder = os.path.dirname(folder)


def make_scratch(prefix):
    """A new scratch folder, which the caller removes."""
    return tempfile.mkdtemp(prefix=prefix, dir=scratch_base())
