// Seed file names with what a difference file records for them, how that reads and which seed
// names Decode accepts against it; and a difference file made as a Western Windows machine
// makes it.
#pragma once

#include "names/seed_name.h"

#include <string>
#include <vector>

// Windows holds names as UTF-16: bytes that are not UTF-8 name no file there.
inline bool FileSystemHolds(const std::string& name)
{
#ifdef _WIN32
    return names::IsValidUtf8(name);
#else
    (void)name;
    return true;
#endif
}

struct TSeedNameCase
{
    const char* Label;
    std::string FileName; // as the file system holds it
    std::string Recorded; // what Encode records for it
    std::string Readable; // UTF-8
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

// Text in quotes is UTF-8 unless written as hex bytes.
inline const std::vector<TSeedNameCase> SeedNameCases = {
    { "ASCII", "Robot.obj", "Robot.obj", "Robot.obj", { "Robot.obj" }, { "robot.obj" } },
    { "Latin-1 accent", "Röbot.obj", Windows1252Robot, "Röbot.obj",
        { "Röbot.obj", Windows1252Robot }, { "RÖbot.obj", "Robot.obj" } },
    { "Windows-1252 special", "Kostüm€.obj", "Kost\xFCm\x80.obj", "Kostüm€.obj",
        { "Kostüm€.obj", "Kost\xFCm\x80.obj" }, { "Kostüm.obj" } },
    { "Cyrillic", "Робот.obj", "Робот.obj", "Робот.obj", { "Робот.obj" }, { "робот.obj" } },
    // One character without a Windows-1252 form keeps the whole name in UTF-8.
    { "Latin-1 and CJK", "Röbot-机器人.obj", "Röbot-机器人.obj", "Röbot-机器人.obj",
        { "Röbot-机器人.obj" }, { Windows1252RobotCjk } },
    { "invalid UTF-8: a Latin-1 byte", Windows1252Robot, Windows1252Robot, "Röbot.obj",
        { Windows1252Robot, "Röbot.obj" }, { Windows1252CapitalRobot, "RÖbot.obj" } },
    { "invalid UTF-8: an overlong form", "fig\xC0\xAF.obj", "fig\xC0\xAF.obj", "figÀ¯.obj",
        { "fig\xC0\xAF.obj", "figÀ¯.obj" }, {} },
    { "invalid UTF-8: a surrogate", "fig\xED\xA0\x80.obj", "fig\xED\xA0\x80.obj", "figí\u00A0€.obj",
        { "fig\xED\xA0\x80.obj", "figí\u00A0€.obj" }, {} },
    // A byte Windows-1252 leaves undefined reads as the control character of its value.
    { "invalid UTF-8: an undefined Windows-1252 byte", "fig\x81.obj", "fig\x81.obj",
        "fig\u0081.obj", { "fig\x81.obj", "fig\u0081.obj" }, { "fig\uFFFD.obj" } },
    { "control character U+0081", "fig\u0081.obj", "fig\x81.obj", "fig\u0081.obj",
        { "fig\u0081.obj", "fig\x81.obj" }, {} },
    // 0x80 is the euro sign, so U+0080 has no Windows-1252 form.
    { "control character U+0080", "fig\u0080.obj", "fig\u0080.obj", "fig\u0080.obj",
        { "fig\u0080.obj" }, { "fig\x80.obj", "fig€.obj" } },
    // The rule's limit: Windows-1252 bytes that also form valid UTF-8 are taken as UTF-8.
    { "Windows-1252 bytes that read as UTF-8", "Ã¶.obj", "\xC3\xB6.obj", "ö.obj", { "ö.obj" },
        { "Ã¶.obj" } },
};

inline const std::string WindowsSeedContent = "v 1 2 3\n";
inline const std::string WindowsFigureContent = "v 1 2 4\n";

// The difference between WindowsSeedContent as the seed "Röbot.obj" and WindowsFigureContent,
// as Encode writes it on a Western Windows machine: the name in Windows-1252.
inline std::string WindowsDifference()
{
    using namespace std::string_literals;
    return "PCF1.0\0\0\0\1"s + "PCF file created by Quillmesh Kelpo from Wog.\r" + Windows1252Robot
        + "\r\x1A" + std::string(6, '\x7F') + "\x7E\x7F";
}
