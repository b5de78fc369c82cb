/*
 * Splits paths at their last slash by text alone and words failed file calls, asking the file
 * system only whether a folder exists.
 */
#include "platform/path_posix.h"

#include <cerrno>

#include <sys/stat.h>

namespace platform {

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    if (separator == std::string::npos)
        return ".";
    // Cutting before a leading slash would leave an empty path: "/a" lies in "/".
    if (separator == 0)
        return "/";
    return path.substr(0, separator);
}

std::string NameOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool FolderExists(const std::string& path)
{
    struct stat status = {};
    // A symbolic link to a folder counts; a look-up that fails for whatever reason does not.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

TFailure OpenFailure(int errorCode, const std::string& path)
{
    // With ENOENT for "a/b", a missing "a" makes the filename invalid; if "a" exists, the file is
    // reported as not found.
    if (errorCode == ENOTDIR || (errorCode == ENOENT && !FolderExists(FolderOf(path))))
        return TFailure(InvalidFilenameText, path);
    if (errorCode == ENOENT)
        return TFailure(FileNotFoundText, path);
    // A socket, or a device with nothing behind it: a node that is no file.
    if (errorCode == ENXIO)
        return TFailure(FileAccessDeniedText, path);
    return TFailure(SystemFailureText(errorCode), path);
}

TFailure SystemFailure(int errorCode, const std::string& path)
{
    return TFailure(SystemFailureText(errorCode), path);
}

} // namespace platform
