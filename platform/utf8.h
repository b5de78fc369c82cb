// UTF-8 text, character by character.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The character of UTF-8 text that starts at `at`, which then moves past it; nothing, with `at`
// moved past that one byte, where no well-formed character starts there: a stray or missing
// continuation byte, an overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& at);

bool IsValidUtf8(std::string_view text);

} // namespace platform
