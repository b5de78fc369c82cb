/*
 * Rewrites text byte by byte: a byte with a letter escape gets that, other control bytes become
 * octal, and the rest is copied unchanged. Both public functions run the same loop and differ only
 * in whether a backslash is escaped. Nothing is kept between calls.
 */
#include "cli/terminal_text.h"

#include <cstdio>
#include <utility>

namespace cli {
namespace {

// The characters that ls -b writes as a backslash and a letter.
constexpr std::pair<char, const char*> LetterEscapes[] = {
    { '\a', "\\a" },
    { '\b', "\\b" },
    { '\t', "\\t" },
    { '\n', "\\n" },
    { '\v', "\\v" },
    { '\f', "\\f" },
    { '\r', "\\r" },
    { '\\', "\\\\" },
};

void AppendOctal(std::string& text, unsigned char byte)
{
    // Holds a backslash, three octal digits and the terminating null; the largest byte, 255, gives
    // \377.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    text += escape;
}

bool AppendLetterEscape(std::string& text, char character)
{
    for (const auto& [escaped, escape] : LetterEscapes)
        if (escaped == character) {
            text += escape;
            return true;
        }
    return false;
}

std::string Escaped(std::string_view text, TTerminalCharacters characters, bool backslashes)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Zero at the end of the text fails the range test below, so a final 0xC2 is copied as it
        // is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Letters are tried first, as a tab is also below 0x20 and would otherwise come out as
        // \011.
        if ((backslashes || text[i] != '\\') && AppendLetterEscape(escaped, text[i]))
            continue;
        if (characters != TTerminalCharacters::None && byte == 0xC2 && next >= 0x80
            && next <= 0x9F) {
            // U+0080 to U+009F: the C1 controls, among them the CSI and OSC that begin commands.
            AppendOctal(escaped, byte);
            // Both bytes are written here, so the index then skips the second.
            AppendOctal(escaped, next);
            ++i;
        } else if (byte < 0x20 || byte == 0x7F
            || (characters == TTerminalCharacters::EightBit && byte >= 0x80 && byte <= 0x9F)) {
            AppendOctal(escaped, byte);
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

} // namespace

std::string EscapedForTerminal(std::string_view text, TTerminalCharacters characters)
{
    return Escaped(text, characters, true);
}

std::string EscapedControls(std::string_view text, TTerminalCharacters characters)
{
    return Escaped(text, characters, false);
}

} // namespace cli
