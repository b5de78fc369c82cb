// UTF-8 and UTF-16 through the system's own conversion.
#include "platform/utf16_win32.h"

#include <windows.h>

namespace platform {

namespace {

// Zero flags replace what the code page cannot read; MB_ERR_INVALID_CHARS fails instead.
std::optional<std::wstring> Converted(int codePage, DWORD flags, std::string_view bytes)
{
    // The system call fails on a length of zero, so without this an empty text, which is valid,
    // would come back as nothing.
    if (bytes.empty())
        return std::wstring();
    const int length = static_cast<int>(bytes.size());
    // Asked with no buffer, the call returns the length needed in wide characters. As the byte
    // count is passed, no terminator is needed and none is counted: in UTF-8 the two bytes C3 A9
    // give 1.
    const int wideLength = ::MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (wideLength == 0)
        return std::nullopt;
    std::wstring wide(wideLength, L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), wideLength);
    return wide;
}

} // namespace

std::optional<std::wstring> WideTextFromCodePage(int codePage, std::string_view bytes)
{
    return Converted(codePage, MB_ERR_INVALID_CHARS, bytes);
}

std::optional<std::wstring> WideText(std::string_view text)
{
    return WideTextFromCodePage(CP_UTF8, text);
}

std::wstring ShownWideText(std::string_view text)
{
    return Converted(CP_UTF8, 0, text).value_or(std::wstring());
}

std::string Utf8Text(std::wstring_view text)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    const int utf8Length
        = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    // Sized by the first call in bytes, not characters: U+00E9 alone takes 2.
    std::string utf8(utf8Length, '\0');
    ::WideCharToMultiByte(
        CP_UTF8, 0, text.data(), length, utf8.data(), utf8Length, nullptr, nullptr);
    return utf8;
}

} // namespace platform
