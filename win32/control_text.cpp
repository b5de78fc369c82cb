// Text between the form and the window's controls.
#include "win32/control_text.h"

#include "platform/utf16_win32.h"

#include <windows.h>

namespace win32 {

std::wstring ToWide(std::string_view text)
{
    if (auto wide = platform::WideText(text))
        return *std::move(wide);
    const int size = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string FromWide(std::wstring_view text) { return platform::Utf8Text(text); }

} // namespace win32
