// Text between the form, which holds UTF-8, and the window's wide controls and dialogs.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// A text for a control. Bytes that are not UTF-8 are read in the ANSI code page, as the file
// system would have read such a name.
std::wstring ToWide(std::string_view text);

std::string FromWide(std::wstring_view text);

} // namespace win32
