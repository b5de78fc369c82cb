// Seed file names with what a difference file records for them in the locale of the user who
// encodes, how that reads to that user and to a Western one, and which seed names Decode accepts
// against it on any machine; and difference files made by hand, as Windows machines make them.
#pragma once

#include "names/seed_name.h"
#include "platform/utf8.h"

#include <string>
#include <vector>

// Windows holds names as UTF-16: bytes that are not UTF-8 name no file there.
inline bool FileSystemHolds(const std::string& name)
{
#ifdef _WIN32
    return platform::IsValidUtf8(name);
#else
    (void)name;
    return true;
#endif
}

// A locale whose code page is Windows-1252, as on every Western machine.
inline constexpr const char* WesternLocale = "en_US.UTF-8";

struct TSeedNameCase
{
    const char* Label;
    const char* Locale; // of the user who encodes
    std::string FileName; // as the file system holds it
    std::string Recorded; // what Encode records for it
    std::string Readable; // UTF-8, to the user who encoded it
    std::string WesternReadable; // UTF-8, to a user in WesternLocale
    std::vector<std::string> Accepted; // seed names Decode accepts against Recorded
    std::vector<std::string> Refused;
};

// "Röbot.obj", "RÖbot.obj" and "Röbot-机器人.obj" with the accented letter as its one
// Windows-1252 (and Latin-1) byte. A hex byte that a letter a to f follows ends its literal.
inline const std::string Windows1252Robot = "R\xF6"
                                            "bot.obj";
inline const std::string Windows1252CapitalRobot = "R\xD6"
                                                   "bot.obj";
inline const std::string Windows1252RobotCjk = "R\xF6"
                                               "bot-机器人.obj";

// "Робот.obj" in 1251, "ロボット.obj" in 932, "机器人.obj" in 936, "機器人.obj" in 950,
// "Żółw.obj" in 1250 and "Ρομπότ.obj" in 1253, as Windows machines of those languages record
// them; and "Робот.obj" in 932, which has Cyrillic letters too.
inline const std::string CyrillicRobot1251 = "\xD0\xEE\xE1\xEE\xF2.obj";
inline const std::string JapaneseRobot932 = "\x83\x8D\x83{\x83"
                                            "b\x83g.obj";
inline const std::string SimplifiedChineseRobot936 = "\xBB\xFA\xC6\xF7\xC8\xCB.obj";
inline const std::string TraditionalChineseRobot950 = "\xBE\xF7\xBE\xB9\xA4H.obj";
inline const std::string PolishTurtle1250 = "\xAF\xF3\xB3w.obj";
inline const std::string GreekRobot1253 = "\xD1\xEF\xEC\xF0\xFC\xF4.obj";
inline const std::string CyrillicRobot932 = "\x84Q\x84\x80\x84q\x84\x80\x84\x84.obj";

// Text in quotes is UTF-8 unless written as hex bytes.
inline const std::vector<TSeedNameCase> SeedNameCases = {
    { "ASCII", WesternLocale, "Robot.obj", "Robot.obj", "Robot.obj", "Robot.obj", { "Robot.obj" },
        { "robot.obj" } },
    { "Latin-1 accent", WesternLocale, "Röbot.obj", Windows1252Robot, "Röbot.obj", "Röbot.obj",
        { "Röbot.obj", Windows1252Robot }, { "RÖbot.obj", "Robot.obj" } },
    { "Windows-1252 special", WesternLocale, "Kostüm€.obj", "Kost\xFCm\x80.obj", "Kostüm€.obj",
        "Kostüm€.obj", { "Kostüm€.obj", "Kost\xFCm\x80.obj" }, { "Kostüm.obj" } },
    // A name without a form in the user's code page nor in Windows-1252 is kept in UTF-8,
    // whose bytes read in some code page too.
    { "Cyrillic, Western user", WesternLocale, "Робот.obj", "Робот.obj", "Робот.obj", "Робот.obj",
        { "Робот.obj", "Р\u00A0РѕР±РѕС‚.obj" }, { "робот.obj" } },
    // One character without a Windows-1252 form keeps the whole name in UTF-8.
    { "Latin-1 and CJK", WesternLocale, "Röbot-机器人.obj", "Röbot-机器人.obj", "Röbot-机器人.obj",
        "Röbot-机器人.obj", { "Röbot-机器人.obj" }, { Windows1252RobotCjk } },
    { "invalid UTF-8: a Latin-1 byte", WesternLocale, Windows1252Robot, Windows1252Robot,
        "Röbot.obj", "Röbot.obj", { Windows1252Robot, "Röbot.obj" },
        { Windows1252CapitalRobot, "RÖbot.obj" } },
    { "invalid UTF-8: an overlong form", WesternLocale, "fig\xC0\xAF.obj", "fig\xC0\xAF.obj",
        "figÀ¯.obj", "figÀ¯.obj", { "fig\xC0\xAF.obj", "figÀ¯.obj" }, {} },
    { "invalid UTF-8: a surrogate", WesternLocale, "fig\xED\xA0\x80.obj", "fig\xED\xA0\x80.obj",
        "figí\u00A0€.obj", "figí\u00A0€.obj", { "fig\xED\xA0\x80.obj", "figí\u00A0€.obj" }, {} },
    // A byte Windows-1252 leaves undefined shows as the control character of its value, but is
    // no reading in Windows-1252; in 1251 it is a letter.
    { "invalid UTF-8: an undefined Windows-1252 byte", WesternLocale, "fig\x81.obj", "fig\x81.obj",
        "fig\u0081.obj", "fig\u0081.obj", { "fig\x81.obj", "figЃ.obj" },
        { "fig\u0081.obj", "fig\uFFFD.obj" } },
    // Control characters are no character of any code page.
    { "control character U+0081", WesternLocale, "fig\u0081.obj", "fig\u0081.obj", "fig\u0081.obj",
        "fig\u0081.obj", { "fig\u0081.obj" }, { "fig\x81.obj" } },
    { "control character U+0080", WesternLocale, "fig\u0080.obj", "fig\u0080.obj", "fig\u0080.obj",
        "fig\u0080.obj", { "fig\u0080.obj" }, { "fig\x80.obj", "fig€.obj" } },
    // Windows-1252 bytes that also form valid UTF-8 show as UTF-8, and are read in the code
    // pages all the same.
    { "Windows-1252 bytes that read as UTF-8: Ã¶", WesternLocale, "Ã¶.obj", "\xC3\xB6.obj", "ö.obj",
        "ö.obj", { "ö.obj", "Ã¶.obj" }, { "Ö.obj", "ã¶.obj" } },
    { "Windows-1252 bytes that read as UTF-8: Ã©", WesternLocale, "Ã©.obj", "\xC3\xA9.obj", "é.obj",
        "é.obj", { "Ã©.obj", "é.obj" }, { "ã©.obj" } },
    { "Windows-1252 bytes that read as UTF-8: Maß²", WesternLocale, "Maß².obj", "Ma\xDF\xB2.obj",
        "Ma\u07F2.obj", "Ma\u07F2.obj", { "Maß².obj", "Ma\u07F2.obj" }, { "Mass².obj" } },
    { "Cyrillic, Russian user", "ru_RU.UTF-8", "Робот.obj", CyrillicRobot1251, "Робот.obj",
        "Ðîáîò.obj", { "Робот.obj", "Ðîáîò.obj", CyrillicRobot1251 }, { "робот.obj" } },
    // Windows-1252 where the user's code page has no form.
    { "Latin-1 accent, Russian user", "ru_RU.UTF-8", "Röbot.obj", Windows1252Robot, "Rцbot.obj",
        "Röbot.obj", { "Röbot.obj", "Rцbot.obj" }, { "RÖbot.obj" } },
    { "Japanese, Russian user", "ru_RU.UTF-8", "ロボット.obj", "ロボット.obj", "ロボット.obj",
        "ロボット.obj", { "ロボット.obj" }, { "ロボット.OBJ" } },
    { "no form in any code page", "ru_RU.UTF-8", "Робот-หุ่นยนต์.obj", "Робот-หุ่นยนต์.obj",
        "Робот-หุ่นยนต์.obj", "Робот-หุ่นยนต์.obj", { "Робот-หุ่นยนต์.obj" }, { "Робот.obj" } },
    // 0x8D of the Windows-1252 reading is undefined: a Western user sees it as U+008D, and a
    // seed of that name is refused.
    { "Japanese, Japanese user", "ja_JP.UTF-8", "ロボット.obj", JapaneseRobot932, "ロボット.obj",
        "ƒ\u008Dƒ{ƒbƒg.obj", { "ロボット.obj", JapaneseRobot932 },
        { "ƒ\u008Dƒ{ƒbƒg.obj", "ロボット.OBJ" } },
    { "Cyrillic, Japanese user", "ja_JP.UTF-8", "Робот.obj", CyrillicRobot932, "Робот.obj",
        "„Q„€„q„€„„.obj", { "Робот.obj", "„Q„€„q„€„„.obj" }, { "робот.obj" } },
    { "ASCII, Japanese user", "ja_JP.UTF-8", "Robot.obj", "Robot.obj", "Robot.obj", "Robot.obj",
        { "Robot.obj" }, { "robot.obj" } },
    { "Simplified Chinese", "zh_CN.UTF-8", "机器人.obj", SimplifiedChineseRobot936, "机器人.obj",
        "»úÆ÷ÈË.obj", { "机器人.obj", "»úÆ÷ÈË.obj" }, { "機器人.obj" } },
    { "Traditional Chinese", "zh_TW.UTF-8", "機器人.obj", TraditionalChineseRobot950, "機器人.obj",
        "¾÷¾¹¤H.obj", { "機器人.obj", "¾÷¾¹¤H.obj" }, { "机器人.obj" } },
    { "Polish", "pl_PL.UTF-8", "Żółw.obj", PolishTurtle1250, "Żółw.obj", "¯ó³w.obj",
        { "Żółw.obj", "¯ó³w.obj" }, { "żółw.obj" } },
    { "Greek", "el_GR.UTF-8", "Ρομπότ.obj", GreekRobot1253, "Ρομπότ.obj", "Ñïìðüô.obj",
        { "Ρομπότ.obj", "Ñïìðüô.obj" }, { "ρομπότ.obj" } },
};

inline const std::string WindowsSeedContent = "v 1 2 3\n";
inline const std::string WindowsFigureContent = "v 1 2 4\n";

// The difference between WindowsSeedContent as the seed and WindowsFigureContent, made by hand
// as Encode writes it on Windows, with the seed's name as the recorded bytes.
inline std::string HandMadeDifference(const std::string& recorded)
{
    using namespace std::string_literals;
    return "PCF1.0\0\0\0\1"s + "PCF file created by Quillmesh Kelpo from Wog.\r" + recorded
        + "\r\x1A" + std::string(6, '\x7F') + "\x7E\x7F";
}

// As a Western Windows machine writes it for the seed "Röbot.obj": the name in Windows-1252.
inline std::string WindowsDifference() { return HandMadeDifference(Windows1252Robot); }
