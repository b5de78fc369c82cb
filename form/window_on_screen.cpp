// The rules of the window's place on a screen and of its pictures' scale.
#include "form/window_on_screen.h"

#include <algorithm>
#include <utility>

namespace form {
namespace {

// The start and length of one side of the window within the area's side.
std::pair<int, int> FittedSpan(int start, int length, int areaStart, int areaLength)
{
    const int fitted = std::min(length, areaLength);
    return { std::clamp(start, areaStart, areaStart + areaLength - fitted), fitted };
}

} // namespace

TBounds PlacedWithin(const TBounds& designed, const TBounds& available)
{
    const auto [left, width]
        = FittedSpan(designed.Left, designed.Width, available.Left, available.Width);
    const auto [top, height]
        = FittedSpan(designed.Top, designed.Height, available.Top, available.Height);
    return { left, top, width, height };
}

int ImageScaleFor(int percent, std::span<const int> madeScales)
{
    const auto found = std::ranges::lower_bound(madeScales, percent);
    return found == madeScales.end() ? madeScales.back() : *found;
}

} // namespace form
