// The seed name rule, over the system's conversions between code pages and UTF-8.
#include "names/seed_name.h"

#include "platform/code_page.h"
#include "platform/utf8.h"

#include <algorithm>
#include <optional>

namespace names {
namespace {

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
    if (platform::IsValidUtf8(recorded))
        return std::string(recorded);
    if (auto text = platform::Utf8FromCodePage(codePage, recorded))
        return *std::move(text);
    return Windows1252Reading(recorded);
}

} // namespace names
