// The seed name rule, with its own UTF-8 and Windows-1252 conversions.
#include "names/seed_name.h"

#include <array>
#include <optional>

namespace names {
namespace {

// The characters of the Windows-1252 bytes 0x80..0x9F; every other byte is the character of
// its own value. The five bytes the code page leaves undefined keep their own value, as Windows
// reads them, so the table has no holes and converts the same way in both directions.
constexpr std::array<char32_t, 32> Windows1252Specials = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

char32_t Windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? Windows1252Specials[byte - 0x80] : byte;
}

std::optional<unsigned char> Windows1252Byte(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < Windows1252Specials.size(); ++i) {
        if (Windows1252Specials[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// The character whose UTF-8 sequence starts at position, which then moves past it; nothing for
// an invalid sequence: a stray or missing continuation byte, an overlong form, a surrogate or a
// value beyond U+10FFFF.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& position)
{
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80)
        return lead;
    int continuations = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        continuations = 1;
        character = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        character = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        continuations = 3;
        character = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    for (; continuations > 0; --continuations) {
        if (position == text.size())
            return std::nullopt;
        const auto next = static_cast<unsigned char>(text[position++]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        character = character << 6 | (next & 0x3F);
    }
    if (character < smallest || character > 0x10FFFF
        || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    return character;
}

void AppendUtf8(char32_t character, std::string& text)
{
    const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
    if (character < 0x80) {
        text += unit(character);
    } else if (character < 0x800) {
        text += unit(0xC0 | character >> 6);
        text += unit(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        text += unit(0xE0 | character >> 12);
        text += unit(0x80 | (character >> 6 & 0x3F));
        text += unit(0x80 | (character & 0x3F));
    } else {
        text += unit(0xF0 | character >> 18);
        text += unit(0x80 | (character >> 12 & 0x3F));
        text += unit(0x80 | (character >> 6 & 0x3F));
        text += unit(0x80 | (character & 0x3F));
    }
}

std::string Utf8FromWindows1252(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        AppendUtf8(Windows1252Character(static_cast<unsigned char>(byte)), text);
    return text;
}

// Nothing when the text is not valid UTF-8 or holds a character Windows-1252 cannot write.
std::optional<std::string> Windows1252FromUtf8(std::string_view text)
{
    std::string bytes;
    for (std::size_t position = 0; position < text.size();) {
        const auto character = NextUtf8Character(text, position);
        if (!character)
            return std::nullopt;
        const auto byte = Windows1252Byte(*character);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t position = 0; position < text.size();) {
        if (!NextUtf8Character(text, position))
            return false;
    }
    return true;
}

std::string RecordedSeedName(std::string_view fileName)
{
    return Windows1252FromUtf8(fileName).value_or(std::string(fileName));
}

bool SeedNameMatches(std::string_view fileName, std::string_view recorded)
{
    if (fileName == recorded)
        return true;
    // Recorded bytes that are valid UTF-8 are taken as UTF-8 only: read as Windows-1252 too, a
    // recorded "é" would also accept a seed named "Ã©", and the check would no longer be exact.
    return !IsValidUtf8(recorded) && fileName == Utf8FromWindows1252(recorded);
}

std::string ReadableSeedName(std::string_view recorded)
{
    return IsValidUtf8(recorded) ? std::string(recorded) : Utf8FromWindows1252(recorded);
}

} // namespace names
