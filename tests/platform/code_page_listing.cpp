// Lists what the code page conversions give for every byte, every two-byte sequence of the four
// double-byte code pages and every character from U+0080 to U+FFFF, one answer a line, so that
// a test can hold the Linux and the Windows build to the same answers.
//
//   code_page_listing    lines "CODEPAGE read BYTES TEXT" and "CODEPAGE write TEXT BYTES", in
//                        hex, with "-" for no reading or no form
#include "platform/code_page.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

std::string Hex(std::string_view bytes)
{
    std::string hex;
    for (const char byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

std::string HexOrNone(const std::optional<std::string>& bytes) { return bytes ? Hex(*bytes) : "-"; }

std::string Utf8(char32_t character)
{
    const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
    if (character < 0x800)
        return { unit(0xC0 | character >> 6), unit(0x80 | (character & 0x3F)) };
    return { unit(0xE0 | character >> 12), unit(0x80 | (character >> 6 & 0x3F)),
        unit(0x80 | (character & 0x3F)) };
}

void ListReading(int codePage, const std::string& bytes)
{
    std::printf("%d read %s %s\n", codePage, Hex(bytes).c_str(),
        HexOrNone(platform::Utf8FromCodePage(codePage, bytes)).c_str());
}

} // namespace

int main()
{
    for (const int codePage : platform::AnsiCodePages) {
        for (int byte = 0; byte <= 0xFF; ++byte)
            ListReading(codePage, std::string(1, static_cast<char>(byte)));
        if (codePage >= 932 && codePage <= 950) {
            for (int lead = 0x81; lead <= 0xFE; ++lead) {
                for (int trail = 0x40; trail <= 0xFE; ++trail)
                    ListReading(codePage, { static_cast<char>(lead), static_cast<char>(trail) });
            }
        }
        for (char32_t character = 0x80; character <= 0xFFFF; ++character) {
            if (character >= 0xD800 && character <= 0xDFFF)
                continue;
            const std::string text = Utf8(character);
            std::printf("%d write %s %s\n", codePage, Hex(text).c_str(),
                HexOrNone(platform::CodePageFromUtf8(codePage, text)).c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
