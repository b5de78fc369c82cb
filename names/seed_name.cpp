// The seed name rule, over the system's conversions between code pages and UTF-8.
#include "names/seed_name.h"

#include "platform/code_page.h"

#include <algorithm>
#include <optional>

namespace names {
namespace {

// Whether a UTF-8 sequence starts at position, which then moves past it: not a stray or
// missing continuation byte, an overlong form, a surrogate or a value beyond U+10FFFF.
bool SkipUtf8Character(std::string_view text, std::size_t& position)
{
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80)
        return true;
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
        return false;
    }
    for (; continuations > 0; --continuations) {
        if (position == text.size())
            return false;
        const auto next = static_cast<unsigned char>(text[position++]);
        if ((next & 0xC0) != 0x80)
            return false;
        character = character << 6 | (next & 0x3F);
    }
    return character >= smallest && character <= 0x10FFFF
        && (character < 0xD800 || character > 0xDFFF);
}

// Windows-1252 read byte by byte, each byte it leaves undefined (all of them between 0x80 and
// 0x9F) as the control character of its value, whose UTF-8 form is C2 and the byte.
std::string Windows1252Reading(std::string_view bytes)
{
    if (auto text = platform::Utf8FromCodePage(platform::Windows1252, bytes))
        return *std::move(text);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (const auto character
            = platform::Utf8FromCodePage(platform::Windows1252, bytes.substr(i, 1)))
            text += *character;
        else
            text += { '\xC2', bytes[i] };
    }
    return text;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t position = 0; position < text.size();) {
        if (!SkipUtf8Character(text, position))
            return false;
    }
    return true;
}

std::string RecordedSeedName(std::string_view fileName, int codePage)
{
    for (const int candidate : { codePage, platform::Windows1252 }) {
        if (auto recorded = platform::CodePageFromUtf8(candidate, fileName))
            return *std::move(recorded);
    }
    return std::string(fileName);
}

bool SeedNameMatches(std::string_view fileName, std::string_view recorded)
{
    return fileName == recorded || std::ranges::any_of(platform::AnsiCodePages, [&](int codePage) {
        return platform::Utf8FromCodePage(codePage, recorded) == fileName;
    });
}

std::string ReadableSeedName(std::string_view recorded, int codePage)
{
    if (IsValidUtf8(recorded))
        return std::string(recorded);
    if (auto text = platform::Utf8FromCodePage(codePage, recorded))
        return *std::move(text);
    return Windows1252Reading(recorded);
}

} // namespace names
