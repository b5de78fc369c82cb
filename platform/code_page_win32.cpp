// Code pages through Windows' own conversions, and the user's as the system has it.
#include "platform/code_page.h"
#include "platform/code_page_system.h"
#include "platform/utf16_win32.h"

#include <windows.h>

namespace platform {

std::optional<std::string> SystemUtf8FromCodePage(int codePage, std::string_view bytes)
{
    const auto wide = WideTextFromCodePage(codePage, bytes);
    if (!wide)
        return std::nullopt;
    return Utf8Text(*wide);
}

std::optional<std::string> SystemCodePageFromUtf8(int codePage, std::string_view text)
{
    const auto wide = WideText(text);
    if (!wide)
        return std::nullopt;
    if (wide->empty())
        return std::string();
    const int length = static_cast<int>(wide->size());
    // Without WC_NO_BEST_FIT_CHARS Windows writes a similar character for one the code page
    // lacks; with it, the default character, which usedDefault then reports.
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(
        codePage, WC_NO_BEST_FIT_CHARS, wide->data(), length, nullptr, 0, nullptr, &usedDefault);
    if (size == 0 || usedDefault)
        return std::nullopt;
    std::string bytes(size, '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide->data(), length, bytes.data(), size,
        nullptr, &usedDefault);
    return bytes;
}

int UserAnsiCodePage()
{
    const int system = static_cast<int>(::GetACP());
    return IsAnsiCodePage(system) ? system : Windows1252;
}

} // namespace platform
