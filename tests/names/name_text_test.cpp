// The text functions on path names.
#include "names/name_text.h"
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <utility>

// A count beyond the text's length gives the whole text and is no error; a count of 0 gives none
// of it.
TEST(NameText, RightCharsTakesTheLastCharactersOrAll)
{
    EXPECT_EQ(names::RightChars(4, "x.obj"), ".obj");
    EXPECT_EQ(names::RightChars(4, "ab"), "ab");
    EXPECT_EQ(names::RightChars(0, "ab"), "");
    EXPECT_EQ(names::RightChars(255, std::string(300, 'z')), std::string(255, 'z'));
}

struct TSplitCase
{
    const char* Path;
    const char* Extension;
    const char* BaseName;
};

// The last dot of the whole path wins, even inside a folder name; either slash separates.
constexpr TSplitCase SplitCases[] = {
    { R"(C:\Figures\Robot.obj)", ".obj", "Robot" },
    { R"(C:\my.figures\Robot)", R"(.figures\Robot)", "my" },
    { "C:Robot.obj", ".obj", "C:Robot" },
    { "/home/ann/figs/robot.obj", ".obj", "robot" },
    { "/home/ann/my.figs/robot", ".figs/robot", "my" },
    { "robot.tar.obj", ".obj", "robot.tar" },
    { "/home/ann/figs/robot", "", "robot" },
    { R"(C:\Figs\staff)", "", "staff" },
    { "/figs/.hidden", ".hidden", "" },
    { "", "", "" },
};

TEST(NameText, SplitsPathAtItsLastDot)
{
    for (const auto& c : SplitCases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(names::FileExtension(c.Path), c.Extension);
        EXPECT_EQ(names::FileBaseName(c.Path), c.BaseName);
    }
}

TEST(NameText, FolderOfIsThePathBeforeItsLastSeparator)
{
    // A root keeps its separator, so that the folder is still one.
    const std::pair<const char*, const char*> cases[] = {
        { R"(C:\Figures\Robot.obj)", R"(C:\Figures)" },
        { "/home/ann/figs/robot.pcf", "/home/ann/figs" },
        { "/home/ann/my.figs/robot", "/home/ann/my.figs" },
        { "/robot.obj", "/" },
        { R"(C:\robot.obj)", R"(C:\)" },
        { "C:/robot.obj", "C:/" },
        { R"(\\server\share\robot.obj)", R"(\\server\share)" },
        { "figs/robot.obj", "figs" },
        { "robot.obj", "" },
        { "C:robot.obj", "" },
        { "", "" },
    };
    for (const auto& [path, folder] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(names::FolderOf(path), folder);
    }
}

TEST(NameText, StripCharModes)
{
    struct TCase
    {
        char Mode;
        char Ch;
        const char* Text;
        const char* Result;
    };
    // R strips the run at the end, L the one at the start, B both and A every occurrence, with r
    // and a acting like their capitals. Only an unbroken run goes: "bob.ob" without trailing b is
    // "bob.o". An unknown mode such as Q returns the text as it was.
    const TCase cases[] = {
        { 'R', 'b', "bob.ob", "bob.o" },
        { 'R', '.', "a..", "a" },
        { 'r', 'x', "abc", "abc" },
        { 'r', 'c', "abcc", "ab" },
        { 'L', 'a', "aab", "b" },
        { 'B', 'x', "xxaxx", "a" },
        { 'A', 'a', "banana", "bnn" },
        { 'a', 'a', "aaaa", "" },
        { 'Q', 'a', "banana", "banana" },
        { 'R', 'a', "", "" },
        { 'A', 'a', "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.Mode) + " " + c.Ch + " " + c.Text);
        EXPECT_EQ(names::StripChar(c.Mode, c.Ch, c.Text), c.Result);
    }
}

TEST(NameText, StripEverywhereCountsKeptCharactersInEightBits)
{
    // Stripped characters do not count towards the limit: this text has 754 characters, but only
    // 254 are kept.
    const std::string longest = std::string(254, 'k') + std::string(500, 'x');
    EXPECT_EQ(names::StripChar('A', 'x', longest), std::string(254, 'k'));
    try {
        names::StripChar('A', 'x', std::string(255, 'k'));
        // Reached only if the call returns, so a missing failure cannot pass unnoticed.
        FAIL() << "a 255th kept character was accepted";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Range check error");
    }
}
