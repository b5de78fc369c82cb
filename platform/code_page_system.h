// Each system's own converter between a code page and UTF-8, which code_page.cpp holds to the
// rule both systems share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The bytes read in the code page; nothing when the converter finds a sequence it does not define.
std::optional<std::string> SystemUtf8FromCodePage(int codePage, std::string_view bytes);

// The text written in the code page; nothing when the converter would substitute a character.
std::optional<std::string> SystemCodePageFromUtf8(int codePage, std::string_view text);

} // namespace platform
