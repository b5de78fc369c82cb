// The screen scale a window is shown at, and the sizes of Windows' own parts at a scale, through
// the functions of Windows 10 where it has them. Older systems, which the manifest's fallback
// makes aware of their monitors' scales too, have one scale for the frame: the system's.
#pragma once

#include <windows.h>

namespace win32 {

// The dots per inch of the monitor the window is on.
int DotsPerInchOf(HWND window);

// The outer size of a top-level window of the styles, with a menu bar, whose client area has the
// given size at the dots per inch.
SIZE OuterSizeFor(SIZE client, DWORD style, DWORD extendedStyle, int dotsPerInch);

// A system metric (GetSystemMetrics) at the dots per inch.
int SystemMetricAt(int index, int dotsPerInch);

} // namespace win32
