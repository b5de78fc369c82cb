// Code pages through glibc's iconv, and the user's from the name of the locale.
#include "platform/code_page.h"
#include "platform/code_page_system.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <iconv.h>

namespace platform {
namespace {

// glibc names its tables of Windows' code pages CP and the number (CP932, CP1251); CP936,
// CP949 and CP950 are its names for GBK, UHC and Big5.
std::string IconvName(int codePage) { return "CP" + std::to_string(codePage); }

struct TConverterClose
{
    void operator()(void* converter) const noexcept { ::iconv_close(converter); }
};

using TConverter = std::unique_ptr<void, TConverterClose>;

TConverter OpenConverter(const std::string& from, const std::string& to)
{
    const iconv_t opened = ::iconv_open(to.c_str(), from.c_str());
    return TConverter(opened == reinterpret_cast<iconv_t>(-1) ? nullptr : opened);
}

// Appends the piece converted and ends it, so that nothing of it is held back for the next;
// false when iconv meets a sequence it cannot convert, or converts one only approximately (it
// counts those in its result).
bool AppendConverted(const TConverter& converter, std::string_view piece, std::string& converted)
{
    char* input = const_cast<char*>(piece.data());
    std::size_t inputLeft = piece.size();
    // A last call without input ends the piece.
    for (bool ending = false;;) {
        // No character of these code pages takes more than four bytes in either direction.
        const std::size_t written = converted.size();
        converted.resize(written + 4 * inputLeft + 16);
        char* output = converted.data() + written;
        std::size_t outputLeft = converted.size() - written;
        const std::size_t result = ending
            ? ::iconv(converter.get(), nullptr, nullptr, &output, &outputLeft)
            : ::iconv(converter.get(), &input, &inputLeft, &output, &outputLeft);
        converted.resize(converted.size() - outputLeft);
        if (result == static_cast<std::size_t>(-1) ? errno != E2BIG : result != 0)
            return false;
        if (result == 0 && ending)
            return true;
        if (result == 0)
            ending = true;
    }
}

} // namespace

std::optional<std::string> SystemUtf8FromCodePage(int codePage, std::string_view bytes)
{
    const TConverter converter = OpenConverter(IconvName(codePage), "UTF-8");
    if (!converter)
        return std::nullopt;
    std::string text;
    // Windows reads each byte of a single-byte code page as the character it stands for. glibc
    // joins a letter and the accent after it into one character in 1255 and 1258, unless each
    // byte is a piece of its own.
    const bool singleByte = codePage < 932 || codePage > 950;
    const std::size_t piece = singleByte ? 1 : bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (!AppendConverted(converter, bytes.substr(at, piece), text))
            return std::nullopt;
    }
    return text;
}

std::optional<std::string> SystemCodePageFromUtf8(int codePage, std::string_view text)
{
    const TConverter converter = OpenConverter("UTF-8", IconvName(codePage));
    std::string bytes;
    if (!converter || !AppendConverted(converter, text, bytes))
        return std::nullopt;
    return bytes;
}

int UserAnsiCodePage()
{
    // As POSIX reads them: the first of the three that is set and not empty.
    for (const char* variable : { "LC_ALL", "LC_CTYPE", "LANG" }) {
        const char* localeName = std::getenv(variable);
        if (localeName && *localeName)
            return AnsiCodePageOfLocale(localeName);
    }
    return Windows1252;
}

} // namespace platform
