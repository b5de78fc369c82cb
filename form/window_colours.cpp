// Which colours the window is drawn in.
#include "form/window_colours.h"

#include <algorithm>
#include <cmath>

namespace form {
namespace {

constexpr TColour Black{ 0x00, 0x00, 0x00 };
constexpr TColour White{ 0xFF, 0xFF, 0xFF };

double RelativeLuminance(TColour colour)
{
    const auto channel = [](int value) {
        const double level = value / 255.0;
        return level <= 0.03928 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red) + 0.7152 * channel(colour.Green)
        + 0.0722 * channel(colour.Blue);
}

bool IsDark(TColour colour) { return ContrastRatio(colour, White) > ContrastRatio(colour, Black); }

} // namespace

double ContrastRatio(TColour a, TColour b)
{
    const double lighter = std::max(RelativeLuminance(a), RelativeLuminance(b));
    const double darker = std::min(RelativeLuminance(a), RelativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// A dark theme writes light text on a dark window. Its colours, and a high-contrast theme's, are
// the user's choice and the ones the user can read: the window takes them as they are.
TWindowColours WindowColours(const TThemeColours& theme)
{
    if (theme.HighContrast
        || RelativeLuminance(theme.WindowText) > RelativeLuminance(theme.Window))
        return { theme.Window, theme.WindowText, theme.WindowText,
            IsDark(theme.Window) ? TLogoPicture::ForDark : TLogoPicture::ForLight };
    // The white titles on the dialog colour where they can be read on it, as on the classic
    // grey; on the light greys of Windows 10 and 11 and of most Linux desktops, the classic grey.
    const TColour background = ContrastRatio(TitleColour, theme.Window) < LargeTextContrast
        ? ClassicDialogGrey
        : theme.Window;
    const TColour text = ContrastRatio(theme.WindowText, background) >= TextContrast
        ? theme.WindowText
        : (IsDark(background) ? White : Black);
    return { background, text, TitleColour,
        IsDark(background) ? TLogoPicture::ForDark : TLogoPicture::ForLight };
}

bool IsHighContrastTheme(std::string_view gtkTheme)
{
    return gtkTheme.substr(0, gtkTheme.find(':')).starts_with("HighContrast");
}

} // namespace form
