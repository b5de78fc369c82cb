// The failure texts of the system's error codes on Windows.
#include "platform/failure.h"

#include <windows.h>

namespace platform {

std::string SystemFailureText(int errorCode)
{
    switch (errorCode) {
    case ERROR_FILE_NOT_FOUND:
        return FileNotFoundText;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        // A folder on the way is missing, or the name cannot exist at all.
        return InvalidFilenameText;
    case ERROR_TOO_MANY_OPEN_FILES:
        return TooManyOpenFilesText;
    case ERROR_ACCESS_DENIED:
        return FileAccessDeniedText;
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

} // namespace platform
