#include "cli/terminal_text.h"

#include <cstdio>

namespace cli {
namespace {

void AppendOctal(std::string& text, unsigned char byte)
{
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    text += escape;
}

} // namespace

std::string EscapedForTerminal(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        switch (byte) {
        case '\a': escaped += "\\a"; continue;
        case '\b': escaped += "\\b"; continue;
        case '\t': escaped += "\\t"; continue;
        case '\n': escaped += "\\n"; continue;
        case '\v': escaped += "\\v"; continue;
        case '\f': escaped += "\\f"; continue;
        case '\r': escaped += "\\r"; continue;
        case '\\': escaped += "\\\\"; continue;
        default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            AppendOctal(escaped, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // U+0080 to U+009F: the C1 controls, among them the CSI and OSC that begin commands.
            AppendOctal(escaped, byte);
            AppendOctal(escaped, next);
            ++i;
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

} // namespace cli
