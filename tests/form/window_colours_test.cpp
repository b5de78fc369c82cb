// The window's colours: its designed look in a light theme, the theme's own in a dark or a
// high-contrast one, and the contrast they are measured by.
#include "form/window_colours.h"

#include <gtest/gtest.h>

using form::TColour;
using form::TLogoPicture;

namespace {

constexpr TColour Black{ 0x00, 0x00, 0x00 };
constexpr TColour White{ 0xFF, 0xFF, 0xFF };

} // namespace

TEST(WindowColours, ContrastRatioIsTheGuidelinesOne)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so black and white
    // give 1.05 / 0.05 = 21, in either order, and a colour against itself gives 1.
    struct TCase
    {
        TColour A;
        TColour B;
        double Ratio;
    };
    // The figures the guidelines and their checkers give.
    const TCase cases[] = {
        { Black, White, 21.0 },
        { White, Black, 21.0 },
        { { 0x77, 0x77, 0x77 }, { 0x77, 0x77, 0x77 }, 1.0 },
        { { 0x76, 0x76, 0x76 }, White, 4.54 },
        { White, form::ClassicDialogGrey, 1.82 },
        { Black, form::ClassicDialogGrey, 11.54 },
    };
    // The expected ratios are rounded to two decimals, so the tolerance is half a unit of the last
    // one.
    for (const auto& c : cases)
        EXPECT_NEAR(form::ContrastRatio(c.A, c.B), c.Ratio, 0.005)
            << c.A.Red << "," << c.A.Green << "," << c.A.Blue;
}

TEST(WindowColours, LightThemesKeepTheDesignAndDarkOrHighContrastOnesTheirOwnColours)
{
    struct TCase
    {
        const char* Label;
        // Background, text, then the high-contrast flag, which the ordinary rows leave out and so
        // keep false.
        form::TThemeColours Theme;
        form::TWindowColours Colours;
    };
    const TColour grey = form::ClassicDialogGrey;
    const TColour darkGrey{ 0x32, 0x32, 0x32 };
    const TColour lightGrey{ 0xF0, 0xF0, 0xF0 };
    const TColour fusionGrey{ 0xEF, 0xEF, 0xEF };
    const TColour navy{ 0x00, 0x00, 0x80 };
    // Rows that differ only in the flag show what it does: white with black text becomes the
    // classic grey without it and stays white with it. Navy shows that a dark background is kept
    // but its text is not taken on trust: black on it reaches only about 1.3 to 1, so white is
    // expected instead. The third colour is white in the light design and equals the text colour
    // in the other rows.
    const TCase cases[] = {
        { "Windows 10 and 11", { lightGrey, Black }, { grey, Black, White, TLogoPicture::ForLight } },
        { "Fusion", { fusionGrey, Black }, { grey, Black, White, TLogoPicture::ForLight } },
        { "classic Windows", { grey, Black }, { grey, Black, White, TLogoPicture::ForLight } },
        { "white", { White, Black }, { grey, Black, White, TLogoPicture::ForLight } },
        { "light with faint text", { lightGrey, { 0x99, 0x99, 0x99 } },
            { grey, Black, White, TLogoPicture::ForLight } },
        { "a dark blue with black text", { navy, Black },
            { navy, White, White, TLogoPicture::ForDark } },
        { "Fusion's dark, as for Adwaita:dark", { darkGrey, lightGrey },
            { darkGrey, lightGrey, lightGrey, TLogoPicture::ForDark } },
        { "Windows High Contrast Black", { Black, White, true },
            { Black, White, White, TLogoPicture::ForDark } },
        { "Windows High Contrast White", { White, Black, true },
            { White, Black, Black, TLogoPicture::ForLight } },
        { "GTK's HighContrast, as Qt shows it", { fusionGrey, Black, true },
            { fusionGrey, Black, Black, TLogoPicture::ForLight } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A failed EXPECT_TRUE reports only false, not the colours, so the label in the trace is
        // what identifies the row.
        EXPECT_TRUE(form::WindowColours(c.Theme) == c.Colours);
    }
}

TEST(WindowColours, GtksHighContrastThemesAreKnownByName)
{
    struct TCase
    {
        const char* Theme;
        bool HighContrast;
    };
    // The word has to open the name but need not be all of it: "HighContrastInverse" and
    // "HighContrast:dark" count, while "Adwaita:HighContrast", with the word after the colon, does
    // not.
    const TCase cases[] = {
        { "HighContrast", true },
        { "HighContrastInverse", true },
        { "HighContrast:dark", true },
        { "Adwaita", false },
        { "Adwaita:dark", false },
        { "", false },
        { "Adwaita:HighContrast", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(form::IsHighContrastTheme(c.Theme), c.HighContrast) << c.Theme;
}
