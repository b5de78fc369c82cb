#include "platform/target_posix.h"

#include "platform/path_posix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

// A folder's inode flags (FS_APPEND_FL, FS_IMMUTABLE_FL); none where the file system has none.
int FlagsOf(int folder)
{
    int flags = 0;
    return ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

// The flags of a folder by its path; none where they cannot be read, as in a folder the user may
// not list.
int FolderFlags(const std::string& folder)
{
    const int descriptor
        = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return 0;
    const int flags = FlagsOf(descriptor);
    ::close(descriptor);
    return flags;
}

// An immutable folder takes no new name, and an append-only one never lets a name go: the file
// it would replace, or a temporary file, would stay there for good. Both are refused before
// anything is written.
void RefuseWhatTheFolderForbids(const TTarget& target, const std::string& path)
{
    const int flags = FolderFlags(FolderOf(target.Path));
    if ((flags & FS_IMMUTABLE_FL) != 0 || (target.Exists && (flags & FS_APPEND_FL) != 0))
        throw TFailure(FileAccessDeniedText, path);
}

} // namespace

TTarget ResolveTarget(const std::string& path, TExistingTarget existing)
{
    TTarget target{ path };
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT)
            throw OpenFailure(errno, path);
        if (!FolderExists(FolderOf(path)))
            throw TFailure(InvalidFilenameText, path);
        if (NameOf(path).size() > NAME_MAX)
            throw TFailure(InvalidFilenameText, path);
        RefuseWhatTheFolderForbids(target, path);
        return target;
    }
    // As cp does, nothing is written through a link that leads nowhere or round in a loop.
    const bool linked = S_ISLNK(entry.st_mode);
    if (linked && ::stat(path.c_str(), &entry) != 0)
        throw TFailure(InvalidFilenameText, path);
    target.Status = entry;
    target.Exists = true;
    // A folder, a device, a pipe or a socket is no file to replace, and is left as it is.
    if (!S_ISREG(target.Status.st_mode))
        throw TFailure(FileAccessDeniedText, path);
    char linkedFile[PATH_MAX];
    if (linked) {
        if (!::realpath(path.c_str(), linkedFile))
            throw TFailure(InvalidFilenameText, path);
        target.Path = linkedFile;
    }
    if (existing == TExistingTarget::Keep)
        throw TFailure(FileAlreadyExistsText, path);
    // Renaming would replace a file the user may not write; refuse as writing to it would.
    if (::access(target.Path.c_str(), W_OK) != 0)
        throw OpenFailure(errno, path);
    // A file is replaced by a new one of its name, which only a user who may write its folder
    // can make, however freely the file itself may be written.
    if (::access(FolderOf(target.Path).c_str(), W_OK | X_OK) != 0)
        throw OpenFailure(errno, path);
    RefuseWhatTheFolderForbids(target, path);
    return target;
}

TFolder OpenFolder(const std::string& folder, const std::string& path)
{
    TFolder opened;
    opened.Descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened.Descriptor < 0 && errno == EACCES) {
        opened.Descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        opened.Syncable = false;
    }
    if (opened.Descriptor < 0)
        throw OpenFailure(errno, path);
    opened.KeepsEveryName = opened.Syncable && (FlagsOf(opened.Descriptor) & FS_APPEND_FL) != 0;
    return opened;
}

} // namespace platform
