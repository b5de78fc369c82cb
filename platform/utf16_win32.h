// Text between the program and Windows: the program holds UTF-8, the wide functions take UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The UTF-16 form of UTF-8 text, or nothing when the text is not valid UTF-8.
std::optional<std::wstring> WideText(std::string_view text);

// The UTF-16 form of UTF-8 text to be shown: what is not UTF-8 in it becomes U+FFFD, and the
// rest reads as it is.
std::wstring ShownWideText(std::string_view text);

// The UTF-16 form of bytes in a Windows code page, or nothing when the code page defines no
// reading of them.
std::optional<std::wstring> WideTextFromCodePage(int codePage, std::string_view bytes);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8Text(std::wstring_view text);

} // namespace platform
