// Text between the form and the window's controls.
#include "win32/control_text.h"

#include "platform/code_page.h"
#include "platform/utf16_win32.h"

namespace win32 {

std::wstring ToWide(std::string_view text)
{
    if (auto wide = platform::WideText(text))
        return *std::move(wide);
    // No UTF-8: bytes read as Windows reads narrow text, in the ANSI code page.
    return platform::WideTextFromCodePage(platform::UserAnsiCodePage(), text).value_or(L"");
}

std::string FromWide(std::wstring_view text) { return platform::Utf8Text(text); }

} // namespace win32
