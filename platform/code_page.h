// Windows' ANSI code pages: which one is the user's, and the system's own conversions between
// them and UTF-8, held to one rule so that every system gives the same answers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code pages Windows takes as a machine's ANSI code page, each for a group of languages.
inline constexpr std::array<int, 14> AnsiCodePages
    = { 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258 };

// The code page of Western machines, and of every language without one of its own.
inline constexpr int Windows1252 = 1252;

bool IsAnsiCodePage(int codePage);

// The ANSI code page of the user. On Windows the system's own, or Windows-1252 where that is
// none of AnsiCodePages (UTF-8, which the region settings can make it). Elsewhere the one Windows
// gives the language of the user's locale, read from the locale's name in LC_ALL, else LC_CTYPE,
// else LANG: the name rather than the locale in use, so that the answer does not depend on which
// locales the machine has generated.
int UserAnsiCodePage();

// The ANSI code page Windows gives the language of a locale named as POSIX names them,
// language_TERRITORY.charset@modifier ("ru_RU.UTF-8", "zh_TW", "sr_RS@latin"): Windows-1252 for
// "C", "POSIX", an empty name and every language without a code page of its own.
int AnsiCodePageOfLocale(std::string_view localeName);

// The same for a language as browsers tag it, BCP 47's language-Script-REGION ("ru-RU",
// "sr-Latn-RS", "zh-Hant"): Traditional Chinese script counts as written in Taiwan, Serbian in
// Latin script as "sr@latin".
int AnsiCodePageOfLanguageTag(std::string_view tag);

// The bytes read in the code page, as UTF-8 text; nothing when they hold a sequence the code page
// does not define. A control character U+0080 to U+009F or a private-use character counts as no
// definition: Windows reads bytes that have no character of their own as those (0x81 in
// Windows-1252, 0xA0 in 932, the user-defined area of 932 and 950), where glibc refuses them,
// and they stand for something else on every machine.
std::optional<std::string> Utf8FromCodePage(int codePage, std::string_view bytes);

// UTF-8 text written in the code page; nothing when the text is not valid UTF-8 or has a
// character without a form there: no best-fit substitute (a for ä), no default character, and
// only bytes that Utf8FromCodePage reads back as the same text.
std::optional<std::string> CodePageFromUtf8(int codePage, std::string_view text);

} // namespace platform
