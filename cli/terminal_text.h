// Text from a file, made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// How a terminal reads the bytes it is given: as UTF-8, or as one byte a character (an 8-bit
// locale such as ISO-8859-1), where any byte 0x80 to 0x9F is itself a C1 control, also one
// within a character's UTF-8 (the 0x9B of "ě", CSI there); or no terminal reads them (a file, a
// pipe), and only what would break the line is a control.
enum class TTerminalCharacters { None, Utf8, EightBit };

// The UTF-8 text with its control characters (C0, DEL and C1, as the terminal reads them) and its
// backslashes written as escapes, as `ls -b` writes them (\t, \033, \302\233, \\), so that a name
// read from a file can neither move the cursor nor retitle, clear or command the terminal it is
// shown on.
std::string EscapedForTerminal(
    std::string_view text, TTerminalCharacters characters = TTerminalCharacters::Utf8);

// The same for a line that names a file the user gave: its control characters escaped, so that
// it stays one line and commands no terminal (C0 and DEL always, C1 where a terminal reads it),
// and its backslashes, a Windows path's separators, left as they are.
std::string EscapedControls(
    std::string_view text, TTerminalCharacters characters = TTerminalCharacters::Utf8);

} // namespace cli
