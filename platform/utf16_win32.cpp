// UTF-8 and UTF-16 through the system's own conversion.
#include "platform/utf16_win32.h"

#include <windows.h>

namespace platform {

std::optional<std::wstring> WideTextFromCodePage(int codePage, std::string_view bytes)
{
    if (bytes.empty())
        return std::wstring();
    const int length = static_cast<int>(bytes.size());
    const int wideLength
        = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (wideLength == 0)
        return std::nullopt;
    std::wstring wide(wideLength, L'\0');
    ::MultiByteToWideChar(
        codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), wideLength);
    return wide;
}

std::optional<std::wstring> WideText(std::string_view text)
{
    return WideTextFromCodePage(CP_UTF8, text);
}

std::string Utf8Text(std::wstring_view text)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    const int utf8Length
        = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(utf8Length, '\0');
    ::WideCharToMultiByte(
        CP_UTF8, 0, text.data(), length, utf8.data(), utf8Length, nullptr, nullptr);
    return utf8;
}

} // namespace platform
