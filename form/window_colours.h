// The colours the window is drawn in: its designed look in a light theme, the theme's own in a
// dark or a high-contrast one, where the designed colours could not be read.
#pragma once

#include "form/window_description.h"

#include <string_view>

namespace form {

// What a theme draws a dialog in, and whether the user asked for high contrast.
struct TThemeColours
{
    TColour Window;
    TColour WindowText;
    bool HighContrast = false;
};

// The logo's picture: the one drawn for light backgrounds, or its lighter copy for dark ones.
enum class TLogoPicture { ForLight, ForDark };

struct TWindowColours
{
    TColour Background;
    // Every text but the titles, and the edges of the radio items and the fields, which must
    // stand out from the background as their text does.
    TColour Text;
    TColour Title;
    TLogoPicture Logo;

    friend bool operator==(const TWindowColours&, const TWindowColours&) = default;
};

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white), as the Web
// Content Accessibility Guidelines measure it.
double ContrastRatio(TColour a, TColour b);

// What the guidelines ask at the least: of text against what is behind it, of large text (the
// titles), and of what shows a control's state (a radio item's circle and dot, a field's edge).
inline constexpr double TextContrast = 4.5;
inline constexpr double LargeTextContrast = 3.0;
inline constexpr double ControlContrast = 3.0;

TWindowColours WindowColours(const TThemeColours& theme);

// Whether a GTK theme, named as GTK_THEME names it ("Name" or "Name:variant"), is one of GTK's
// high-contrast themes.
bool IsHighContrastTheme(std::string_view gtkTheme);

} // namespace form
