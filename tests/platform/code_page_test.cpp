// Windows' ANSI code pages: the user's, from the locale's name, and the system's conversions held
// to one rule.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Pairs a locale name, in the form language_TERRITORY.charset@modifier with all but the language
// optional, with the code page expected for it. The charset has no say: ru_RU.KOI8-R gives 1251
// just as ru_RU.UTF-8 does.
struct TLocaleCase
{
    const char* Locale;
    int CodePage;
};

// Every language the rule names, in the forms locale names take, and what has no code page of
// its own.
constexpr TLocaleCase LocaleCases[] = {
    { "th_TH.UTF-8", 874 },
    { "ja_JP.UTF-8", 932 },
    { "ja", 932 },
    { "zh_CN.UTF-8", 936 },
    { "zh_SG.GBK", 936 },
    { "zh", 936 },
    { "zh_TW.UTF-8", 950 },
    { "zh_HK.BIG5-HKSCS", 950 },
    { "zh_MO", 950 },
    { "ko_KR.EUC-KR", 949 },
    { "cs_CZ.UTF-8", 1250 },
    { "hu_HU.UTF-8", 1250 },
    { "pl_PL.UTF-8", 1250 },
    { "ro_RO.UTF-8", 1250 },
    { "hr_HR.UTF-8", 1250 },
    { "sk_SK.UTF-8", 1250 },
    { "sl_SI.UTF-8", 1250 },
    { "sq_AL.UTF-8", 1250 },
    { "bs_BA.UTF-8", 1250 },
    { "sr_RS.UTF-8@latin", 1250 },
    { "sr_ME@latin", 1250 },
    { "sr_RS.UTF-8", 1251 },
    { "ru_RU.UTF-8", 1251 },
    { "ru_RU.KOI8-R", 1251 },
    { "uk_UA.UTF-8", 1251 },
    { "be_BY.UTF-8", 1251 },
    { "be_BY.UTF-8@latin", 1251 },
    { "bg_BG.UTF-8", 1251 },
    { "mk_MK.UTF-8", 1251 },
    { "kk_KZ.UTF-8", 1251 },
    { "ky_KG.UTF-8", 1251 },
    { "tt_RU.UTF-8", 1251 },
    { "mn_MN.UTF-8", 1251 },
    { "el_GR.UTF-8", 1253 },
    { "tr_TR.UTF-8", 1254 },
    { "az_AZ.UTF-8", 1254 },
    { "uz_UZ.UTF-8", 1254 },
    { "he_IL.UTF-8", 1255 },
    { "iw_IL.UTF-8", 1255 },
    { "yi_US.UTF-8", 1255 },
    { "ar_EG.UTF-8", 1256 },
    { "fa_IR.UTF-8", 1256 },
    { "ur_PK.UTF-8", 1256 },
    { "et_EE.UTF-8", 1257 },
    { "lv_LV.UTF-8", 1257 },
    { "lt_LT.UTF-8", 1257 },
    { "vi_VN.UTF-8", 1258 },
    { "en_US.UTF-8", 1252 },
    { "de_DE.UTF-8@euro", 1252 },
    { "pt_BR", 1252 },
    { "C", 1252 },
    { "C.UTF-8", 1252 },
    { "POSIX", 1252 },
    { "", 1252 },
    // Territory and modifier count only for the languages whose code page they change.
    { "en_TW.UTF-8", 1252 },
    { "ru_RU@latin", 1251 },
    { "zh_CN.UTF-8@TW", 936 },
};

// An empty optional in Text means the bytes have no reading at all, which is a different answer
// from the empty text that empty input gives.
struct TReadingCase
{
    const char* Label;
    int CodePage;
    std::string Bytes;
    std::optional<std::string> Text;
};

// One undefined or incomplete sequence leaves the whole input without a reading; no replacement
// character is put in. The same byte can differ by code page: 0x81 is a letter in 1251 and
// undefined in 1252.
const TReadingCase ReadingCases[] = {
    { "letter", 1251, "\xD0", "Р" },
    { "byte that is a letter in 1251", 1251, "\x81", "Ѓ" },
    { "one of Windows-1252's undefined bytes", 1252, "\x81", std::nullopt },
    { "an undefined byte of 1253", 1253, "\xAA", std::nullopt },
    { "an undefined byte of 949", 949, "\x80", std::nullopt },
    { "the euro sign of 936", 936, "\x80", "€" },
    { "a double-byte character", 932, "\x83\x8D", "ロ" },
    { "a lead byte without its second byte", 932, "\x83", std::nullopt },
    { "a lead byte before one that ends no character", 932, "\x83.", std::nullopt },
    { "a byte 932 leaves undefined", 932, "\xA0", std::nullopt },
    { "932's user-defined area", 932, "\xF0\x40", std::nullopt },
    { "950's user-defined area", 950, "\x81\x40", std::nullopt },
    // glibc would join the letter and the accent into one character.
    { "a letter and an accent in 1258", 1258, "A\xDE", "A\u0303" },
    { "nothing", 1251, "", "" },
};

// The opposite direction: UTF-8 text and the bytes expected for it, or an empty optional where a
// character has no exact form.
struct TWritingCase
{
    const char* Label;
    int CodePage;
    std::string Text;
    std::optional<std::string> Bytes;
};

// A near match does not count: ā has no form in 1252 and must not turn into a plain a. The lone
// byte 0xC3 opens a two-byte UTF-8 sequence that never ends, so it is refused as well.
const TWritingCase WritingCases[] = {
    { "letter", 1252, "ä", "\xE4" },
    { "letter of another code page", 1251, "Ё", "\xA8" },
    { "double-byte character", 932, "ロ", "\x83\x8D" },
    { "a letter with a best-fit substitute", 1252, "ā", std::nullopt },
    { "a letter 1251 lacks", 1251, "ö", std::nullopt },
    { "a control character Windows-1252 writes as its undefined byte", 1252, "\u0081",
        std::nullopt },
    { "a private-use character", 932, "\uE000", std::nullopt },
    // glibc would write it as A and an accent; Windows does not.
    { "a letter 1258 has only as a letter and an accent", 1258, "Ã", std::nullopt },
    { "text that is not UTF-8", 1252, "\xC3", std::nullopt },
    { "nothing", 932, "", "" },
};

} // namespace

TEST(CodePage, LocaleNamesGiveTheCodePageOfTheirLanguage)
{
    for (const auto& c : LocaleCases) {
        SCOPED_TRACE(c.Locale);
        EXPECT_EQ(platform::AnsiCodePageOfLocale(c.Locale), c.CodePage);
    }
}

// Tags differ from locale names in that a script may follow the language. Hant selects 950 and
// Latn moves Serbian to 1250. The territory HK gives 950 even beside Hans, so zh-Hans-HK and
// zh-Hans differ. Letter case does not matter, and an underscore is accepted in place of the
// hyphen.
TEST(CodePage, OfABrowsersLanguageTagAsOfTheLocaleOfThatLanguage)
{
    const struct
    {
        const char* Tag;
        int CodePage;
    } cases[] = {
        { "ru-RU", 1251 },
        { "ru", 1251 },
        { "en-US", 1252 },
        { "", 1252 },
        { "ja", 932 },
        { "zh-CN", 936 },
        { "zh-TW", 950 },
        { "zh-Hant", 950 },
        { "zh-Hant-HK", 950 },
        { "zh-Hans-HK", 950 },
        { "zh-Hans", 936 },
        { "sr-Latn-RS", 1250 },
        { "sr-Cyrl-RS", 1251 },
        { "PL-pl", 1250 },
        { "es-419", 1252 },
        { "el_GR", 1253 },
        { "vi-VN", 1258 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        EXPECT_EQ(platform::AnsiCodePageOfLanguageTag(c.Tag), c.CodePage);
    }
}

TEST(CodePage, TheFourteenAnsiCodePagesAndNoOthers)
{
    for (const int codePage : platform::AnsiCodePages)
        EXPECT_TRUE(platform::IsAnsiCodePage(codePage)) << codePage;
    // Real Windows code pages are among these, such as the OEM pages 437 and 850, UTF-16 as 1200
    // and UTF-8 as 65001, but they are not ANSI ones. 1259 lies just past the last, 1258.
    for (const int codePage : { 0, 437, 850, 1200, 1259, 65001 })
        EXPECT_FALSE(platform::IsAnsiCodePage(codePage)) << codePage;
}

TEST(CodePage, ReadsOnlyWhatTheCodePageDefines)
{
    for (const auto& c : ReadingCases) {
        SCOPED_TRACE(c.Label);
        // Both sides are optionals, so this checks whether there is a reading as well as what it
        // says.
        EXPECT_EQ(platform::Utf8FromCodePage(c.CodePage, c.Bytes), c.Text);
    }
}

TEST(CodePage, WritesOnlyCharactersWithAFormOfTheirOwn)
{
    for (const auto& c : WritingCases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(platform::CodePageFromUtf8(c.CodePage, c.Text), c.Bytes);
    }
}

// Every difference file of an ASCII seed keeps its bytes, whatever the code page.
TEST(CodePage, AsciiIsItselfInEveryCodePage)
{
    std::string ascii;
    // The loop covers 0x01 to 0x7E. Its end value 0x7F still fits a signed char, so the counter
    // cannot overflow.
    for (char c = 1; c < 0x7F; ++c)
        ascii += c;
    for (const int codePage : platform::AnsiCodePages) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(platform::Utf8FromCodePage(codePage, ascii), ascii);
        EXPECT_EQ(platform::CodePageFromUtf8(codePage, ascii), ascii);
    }
}

#ifndef _WIN32
// The variables as POSIX reads them, and no locale in use: none of these exists on the machine.
TEST(CodePage, UserCodePageFollowsTheLocaleTheEnvironmentNames)
{
    // A null pointer stands for a variable that is not set and "" for one set to nothing. Both
    // must make the search go on to the next variable.
    struct TCase
    {
        const char* All;
        const char* CharacterType;
        const char* Language;
        int CodePage;
    };
    // LC_ALL goes before LC_CTYPE, and that before LANG. The first one with a value settles the
    // matter even if it names no language: "C" in LC_ALL gives 1252 although LANG is Russian,
    // which alone would give 1251.
    const TCase cases[] = {
        { "ru_RU.UTF-8", "ja_JP.UTF-8", "el_GR.UTF-8", 1251 },
        { nullptr, "ja_JP.UTF-8", "el_GR.UTF-8", 932 },
        { "", "ja_JP.UTF-8", "el_GR.UTF-8", 932 },
        { nullptr, nullptr, "el_GR.UTF-8", 1253 },
        { "", "", "zh_TW.UTF-8", 950 },
        { nullptr, nullptr, nullptr, 1252 },
        { "C", nullptr, "ru_RU.UTF-8", 1252 },
    };
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // the environment changes. The empty optional keeps "not set" apart from "set to nothing".
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // The values must be saved before the loop below overwrites them.
    const std::pair<const char*, std::optional<std::string>> variables[]
        = { { "LC_ALL", saved("LC_ALL") }, { "LC_CTYPE", saved("LC_CTYPE") },
              { "LANG", saved("LANG") } };
    // The 1 lets setenv replace an existing value; with 0 the first case's settings would stay for
    // all later ones.
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const auto& c : cases) {
        // A variable that is not set shows as "-", so a null pointer never reaches the stream.
        SCOPED_TRACE(testing::Message()
            << (c.All ? c.All : "-") << " " << (c.CharacterType ? c.CharacterType : "-") << " "
            << (c.Language ? c.Language : "-"));
        set("LC_ALL", c.All);
        set("LC_CTYPE", c.CharacterType);
        set("LANG", c.Language);
        // The environment has to be read at each call: an answer kept from the first case would
        // fail the second, 1251 against 932.
        EXPECT_EQ(platform::UserAnsiCodePage(), c.CodePage);
    }
    // Puts the environment back for whatever runs later in this process, removing again the
    // variables that were not set. A failed EXPECT does not leave the test, so this is still
    // reached after a wrong code page.
    for (const auto& [name, value] : variables)
        set(name, value ? value->c_str() : nullptr);
}
#endif
