// The window's images at a screen scale, from the PNG resources the build makes of each image for
// the scales of KELPO_IMAGE_SCALES: the resource of an image at P % is its id plus P.
#pragma once

#include <windows.h>

namespace win32 {

// The image for the dots per inch as a bitmap of premultiplied alpha, for AlphaBlend: as it was
// made for that scale, or where none was, the one made for the next larger scale (or the largest)
// made smaller (or larger) smoothly to the size given. None if it cannot be read.
HBITMAP LoadWindowImage(HINSTANCE instance, int image, int dotsPerInch, SIZE size);

} // namespace win32
