// The failure texts of the system's error codes on POSIX systems.
#include "platform/failure.h"

#include <cerrno>

namespace platform {

std::string SystemFailureText(int errorCode)
{
    switch (errorCode) {
    case EMFILE:
    case ENFILE:
        return TooManyOpenFilesText;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileAccessDeniedText;
    case ENAMETOOLONG:
    case ELOOP:
        return InvalidFilenameText;
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

} // namespace platform
