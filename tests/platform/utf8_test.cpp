// The one UTF-8 decoder: what starts a character, and how far each step moves.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where a step finds no character.
constexpr char32_t None = 0xFFFFFFFF;

// Each step's character and where it ended.
std::vector<std::pair<char32_t, std::size_t>> Steps(std::string_view text)
{
    // Pairs each step's result with the offset after it, so "a/" gives ('a', 1) and ('/', 2).
    std::vector<std::pair<char32_t, std::size_t>> steps;
    // NextUtf8Character moves the offset itself, and the loop ends only because it moves on
    // failure too. emplace_back takes the offset by reference, so the pair holds its value after
    // the call, in whatever order the arguments are evaluated.
    for (std::size_t at = 0; at < text.size();)
        steps.emplace_back(platform::NextUtf8Character(text, at).value_or(None), at);
    return steps;
}

} // namespace

TEST(Utf8, DecodesWellFormedCharactersAndStepsOneByteOverAnythingElse)
{
    struct TCase
    {
        const char* Label;
        std::string Text;
        std::vector<std::pair<char32_t, std::size_t>> Steps;
    };
    // Literals are split after some hex escapes because an escape takes every hex digit that
    // follows, and the letter a is one. In "\xE2\x82" the lead byte fails alone, and its
    // continuation byte then fails as a stray: two steps, ending at 1 and 2.
    const TCase cases[] = {
        { "ASCII", "a/", { { U'a', 1 }, { U'/', 2 } } },
        { "two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
            { { U'é', 2 }, { U'€', 5 }, { U'\U0001F600', 9 } } },
        { "the largest character", "\xF4\x8F\xBF\xBF", { { U'\U0010FFFF', 4 } } },
        { "a stray continuation byte", "\x80" "a", { { None, 1 }, { U'a', 2 } } },
        { "a missing continuation byte", "\xC3" "a", { { None, 1 }, { U'a', 2 } } },
        { "cut short at the end", "\xE2\x82", { { None, 1 }, { None, 2 } } },
        { "an overlong form", "\xC0\xAF", { { None, 1 }, { None, 2 } } },
        { "a surrogate", "\xED\xA0\x80", { { None, 1 }, { None, 2 }, { None, 3 } } },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80",
            { { None, 1 }, { None, 2 }, { None, 3 }, { None, 4 } } },
        { "no lead byte at all", "\xF8", { { None, 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(Steps(c.Text), c.Steps);
        // Validity is worked out from the expected steps, so IsValidUtf8 is held to the same table
        // as the decoder.
        const bool wellFormed = std::none_of(
            c.Steps.begin(), c.Steps.end(), [](const auto& step) { return step.first == None; });
        EXPECT_EQ(platform::IsValidUtf8(c.Text), wellFormed);
    }
}
