// The seed name rule: recorded bytes, their readable form and the seed names they accept.
#include "names/seed_name.h"
#include "support/seed_name_cases.h"

#include <gtest/gtest.h>

TEST(SeedName, RecordsWindows1252WhereItCanAndReadsItBack)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(names::RecordedSeedName(c.FileName), c.Recorded);
        EXPECT_EQ(names::ReadableSeedName(c.Recorded), c.Readable);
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

// The code page's 32 special bytes, typed here as the characters they stand for; the five it
// leaves undefined are the control characters of their value.
TEST(SeedName, Windows1252SpecialsReadAsTheirCharacters)
{
    std::string specials;
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        specials += static_cast<char>(byte);
    EXPECT_EQ(names::ReadableSeedName(specials),
        "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
}

// Every byte above ASCII stands for one character and that character for the byte, so a name
// read from a Windows header is recorded again as the same bytes.
TEST(SeedName, EveryWindows1252ByteRoundTrips)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string recorded(1, static_cast<char>(byte));
        SCOPED_TRACE(byte);
        EXPECT_EQ(names::RecordedSeedName(names::ReadableSeedName(recorded)), recorded);
    }
}
