// What every system does alike with code pages: the code page of a locale's language, and the
// rule that the system's converters are held to.
#include "platform/code_page.h"

#include "platform/code_page_system.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {
namespace {

struct TLanguageCodePage
{
    std::string_view Language;
    int CodePage;
};

// As Windows' own tables give them; a language not listed has Windows-1252.
constexpr TLanguageCodePage LanguageCodePages[] = {
    { "th", 874 },
    { "ja", 932 },
    { "zh", 936 },
    { "ko", 949 },
    { "cs", 1250 },
    { "hu", 1250 },
    { "pl", 1250 },
    { "ro", 1250 },
    { "hr", 1250 },
    { "sk", 1250 },
    { "sl", 1250 },
    { "sq", 1250 },
    { "bs", 1250 },
    { "ru", 1251 },
    { "uk", 1251 },
    { "be", 1251 },
    { "bg", 1251 },
    { "mk", 1251 },
    { "sr", 1251 },
    { "kk", 1251 },
    { "ky", 1251 },
    { "tt", 1251 },
    { "mn", 1251 },
    { "el", 1253 },
    { "tr", 1254 },
    { "az", 1254 },
    { "uz", 1254 },
    { "he", 1255 },
    { "iw", 1255 },
    { "yi", 1255 },
    { "ar", 1256 },
    { "fa", 1256 },
    { "ur", 1256 },
    { "et", 1257 },
    { "lv", 1257 },
    { "lt", 1257 },
    { "vi", 1258 },
};

// Chinese as written in Taiwan, Hong Kong and Macao, in traditional characters, has its own.
constexpr int TraditionalChinese = 950;
constexpr std::string_view TraditionalChineseTerritories[] = { "TW", "HK", "MO" };
// Serbian in Latin letters shares the code page of its Central European neighbours.
constexpr int SerbianLatin = 1250;

struct TLocaleName
{
    std::string_view Language;
    std::string_view Territory;
    std::string_view Modifier;
};

// language_TERRITORY.charset@modifier, each part but the language optional.
TLocaleName PartsOf(std::string_view name)
{
    TLocaleName parts;
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
        parts.Modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    name = name.substr(0, name.find('.'));
    const std::size_t underscore = name.find('_');
    parts.Language = name.substr(0, underscore);
    if (underscore != std::string_view::npos)
        parts.Territory = name.substr(underscore + 1);
    return parts;
}

// U+0080 to U+009F (C2 80 to C2 9F) and the private-use area U+E000 to U+F8FF (EE 80 80 to
// EF A3 BF), found by their leading bytes in text that is valid UTF-8.
bool HoldsCharacterOfNoCodePage(std::string_view text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((lead == 0xC2 && next <= 0x9F) || lead == 0xEE || (lead == 0xEF && next <= 0xA3))
            return true;
    }
    return false;
}

} // namespace

bool IsAnsiCodePage(int codePage)
{
    return std::ranges::find(AnsiCodePages, codePage) != AnsiCodePages.end();
}

int AnsiCodePageOfLocale(std::string_view localeName)
{
    const TLocaleName locale = PartsOf(localeName);
    if (locale.Language == "zh"
        && std::ranges::find(TraditionalChineseTerritories, locale.Territory)
            != std::end(TraditionalChineseTerritories))
        return TraditionalChinese;
    if (locale.Language == "sr" && locale.Modifier == "latin")
        return SerbianLatin;
    const auto found
        = std::ranges::find(LanguageCodePages, locale.Language, &TLanguageCodePage::Language);
    return found == std::end(LanguageCodePages) ? Windows1252 : found->CodePage;
}

int AnsiCodePageOfLanguageTag(std::string_view tag)
{
    std::string language;
    std::string territory;
    std::string script;
    for (std::size_t at = 0, part = 0; at <= tag.size(); ++part) {
        const std::size_t end = std::min(tag.find_first_of("-_", at), tag.size());
        std::string subtag(tag.substr(at, end - at));
        at = end + 1;
        if (part == 0)
            language = subtag;
        else if (subtag.size() == 4 && script.empty() && territory.empty())
            script = subtag;
        else if ((subtag.size() == 2 || subtag.size() == 3) && territory.empty())
            territory = subtag;
    }
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    };
    language = lower(language);
    territory = upper(territory);
    script = lower(script);
    if (language == "zh" && territory.empty() && script == "hant")
        territory = "TW";
    std::string localeName = language;
    if (!territory.empty())
        localeName += "_" + territory;
    if (script == "latn")
        localeName += "@latin";
    return AnsiCodePageOfLocale(localeName);
}

std::optional<std::string> Utf8FromCodePage(int codePage, std::string_view bytes)
{
    auto text = SystemUtf8FromCodePage(codePage, bytes);
    if (text && HoldsCharacterOfNoCodePage(*text))
        return std::nullopt;
    return text;
}

std::optional<std::string> CodePageFromUtf8(int codePage, std::string_view text)
{
    auto bytes = SystemCodePageFromUtf8(codePage, text);
    if (bytes && Utf8FromCodePage(codePage, *bytes) != text)
        return std::nullopt;
    return bytes;
}

} // namespace platform
