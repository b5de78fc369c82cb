// Text from a file, made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The UTF-8 text with its control characters (C0, DEL and C1) and its backslashes written as
// escapes, as `ls -b` writes them (\t, \033, \302\233, \\), so that a name read from a file can
// neither move the cursor nor retitle, clear or command the terminal it is shown on.
std::string EscapedForTerminal(std::string_view text);

} // namespace cli
