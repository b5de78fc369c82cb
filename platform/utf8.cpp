/*
 * Reads UTF-8 strictly, one character at a time. The lead byte sets the length, the first bits and
 * the smallest value that length may hold, and each continuation byte adds six bits. The validity
 * check steps through the text with the same reader and stops at its first failure, so the two
 * agree on what is well formed.
 */
#include "platform/utf8.h"

namespace platform {

std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& at)
{
    // The caller must see that the position lies within the text.
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        length = 1;
        character = lead;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        character = lead & 0x07;
        smallest = 0x10000;
    }
    const bool fits = length > 0 && at + length <= text.size();
    for (int i = 1; fits && i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        character = character << 6 | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (!fits || character < smallest || character > 0x10FFFF
        || (character >= 0xD800 && character <= 0xDFFF)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return character;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();)
        if (!NextUtf8Character(text, at))
            return false;
    return true;
}

} // namespace platform
