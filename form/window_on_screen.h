// Where the window opens on a screen, and which of the pictures made of its images it shows at
// the screen's scale: the same rules for every window front end.
#pragma once

#include "form/window_description.h"

#include <span>

namespace form {

// The window's bounds on a screen whose free area (the screen less its task bars) is given, both
// in the screen's pixels, the designed ones already scaled: where it is designed when it lies
// wholly within the area; otherwise moved no further than it must be to lie within it, and where
// it is wider or taller than the area, as wide or as tall as the area, to scroll over the rest.
TBounds PlacedWithin(const TBounds& designed, const TBounds& available);

// Of the scales, in percent and in increasing order, the images were made for, the one a window
// at the given scale shows its images from: the same scale, or else the next larger, which is
// made smaller without losing its sharpness; the largest where none is larger.
int ImageScaleFor(int percent, std::span<const int> madeScales);

} // namespace form
