// Failure texts and the error box's full-stop rule.
#include "platform/failure.h"

#include <cerrno>

namespace platform {

TFailure::TFailure(const std::string& text, std::string path)
    : std::runtime_error(text)
    , FilePath(std::move(path))
{ }

std::string SystemFailureText(int errorCode)
{
    switch (errorCode) {
    case EMFILE:
    case ENFILE:
        return TooManyOpenFilesText;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileAccessDeniedText;
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

std::string ErrorBoxText(std::string_view failureText)
{
    std::string text(failureText);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace platform
