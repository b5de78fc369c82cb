#include "platform/target_posix.h"

#include "platform/path_posix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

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
    return target;
}

int OpenFolder(const std::string& folder, const std::string& path)
{
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw OpenFailure(errno, path);
    return descriptor;
}

} // namespace platform
