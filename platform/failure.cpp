// Failure texts and the error box's full-stop rule.
#include "platform/failure.h"

namespace platform {

TFailure::TFailure(const std::string& text, std::string path)
    : std::runtime_error(text)
    , FilePath(std::move(path))
{ }

std::string ErrorBoxText(std::string_view failureText)
{
    std::string text(failureText);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace platform
