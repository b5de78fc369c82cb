// The error box's full-stop rule.
#include "form/dialogs.h"

namespace form {

std::string ErrorBoxText(std::string_view failureText)
{
    std::string text(failureText);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace form
