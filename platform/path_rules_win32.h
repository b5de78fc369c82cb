// How Windows reads a path's last name before it looks for a file: the names it keeps for devices
// in every folder, and the dots and spaces it drops from the end.
#pragma once

#include <array>
#include <string_view>

namespace platform {

// The names Windows keeps for devices in every folder, in UTF-8: the console, its input and its
// output, the printer, the auxiliary port, the null device, and the serial and parallel ports
// numbered 0 to 9 and with the superscript digits 1, 2 and 3 (U+00B9, U+00B2, U+00B3), which
// Windows counts among the digits.
inline constexpr std::array<std::string_view, 32> ReservedDeviceNames = { "CON", "CONIN$",
    "CONOUT$", "PRN", "AUX", "NUL", "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "COM\u00B9", "COM\u00B2", "COM\u00B3", "LPT0", "LPT1", "LPT2", "LPT3", "LPT4",
    "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "LPT\u00B9", "LPT\u00B2", "LPT\u00B3" };

// Whether the path's last name is one of ReservedDeviceNames in any case, with any extension and
// with spaces before it: Windows reads that name only up to its first dot or colon and without
// the spaces at its end, and opens the device, whatever folder the path gives. Taken literally
// ("\\?\") or not, such a path is refused: any other program would read the name as the device.
bool NamesAReservedDevice(std::string_view path);

} // namespace platform
