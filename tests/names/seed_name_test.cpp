// The seed name rule: recorded bytes, their readable form and the seed names they accept.
#include "names/seed_name.h"
#include "platform/code_page.h"
#include "support/seed_name_cases.h"

#include <gtest/gtest.h>

TEST(SeedName, RecordsInTheUsersCodePageWhereItCanAndReadsItBack)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        const int codePage = platform::AnsiCodePageOfLocale(c.Locale);
        EXPECT_EQ(names::RecordedSeedName(c.FileName, codePage), c.Recorded);
        EXPECT_EQ(names::ReadableSeedName(c.Recorded, codePage), c.Readable);
        EXPECT_EQ(names::ReadableSeedName(c.Recorded, platform::Windows1252), c.WesternReadable);
    }
}

TEST(SeedName, RecordedBytesAcceptOnlyTheirOwnSeedNames)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        for (const auto& name : c.Accepted)
            EXPECT_TRUE(names::SeedNameMatches(name, c.Recorded)) << name;
        for (const auto& name : c.Refused)
            EXPECT_FALSE(names::SeedNameMatches(name, c.Recorded)) << name;
    }
}

// A name without a form in the code page asked for is recorded in Windows-1252 where it has
// one there, and otherwise as it is.
TEST(SeedName, EveryCodePageFallsBackToWindows1252ThenToTheNameItself)
{
    for (const int codePage : platform::AnsiCodePages) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(names::RecordedSeedName("Robot.obj", codePage), "Robot.obj");
        EXPECT_EQ(names::RecordedSeedName("Робот-หุ่นยนต์.obj", codePage), "Робот-หุ่นยนต์.obj");
    }
    EXPECT_EQ(names::RecordedSeedName("Ægir.obj", 1257), "\xAFgir.obj");
    EXPECT_EQ(names::RecordedSeedName("Ægir.obj", 1251), "\xC6gir.obj");
}

// The code page's 32 special bytes, typed here as the characters they stand for; the five it
// leaves undefined are the control characters of their value.
TEST(SeedName, Windows1252SpecialsReadAsTheirCharacters)
{
    std::string specials;
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        specials += static_cast<char>(byte);
    EXPECT_EQ(names::ReadableSeedName(specials, platform::Windows1252),
        "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
}

// Every byte Windows-1252 defines stands for one character and that character for the byte, so
// a name read from a Windows header is recorded again as the same bytes. The five it leaves
// undefined show as control characters, which no code page writes.
TEST(SeedName, EveryDefinedWindows1252ByteRoundTrips)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string recorded(1, static_cast<char>(byte));
        SCOPED_TRACE(byte);
        const std::string readable = names::ReadableSeedName(recorded, platform::Windows1252);
        const bool undefined
            = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(names::RecordedSeedName(readable, platform::Windows1252),
            undefined ? readable : recorded);
    }
}
