// Text functions on path names.
#include "names/name_text.h"

#include "platform/failure.h"

#include <algorithm>
#include <cctype>

namespace names {
namespace {

// Cuts path names apart and strips characters from them, working on views of the caller's text and
// returning new strings. The extension starts at the last dot of the whole path, and the base name
// ends at that same dot, so folder, base name and extension always join up to the full path again.
// StripChar picks one of three strippers by its mode letter.
constexpr std::string_view Separators = "\\/";

std::string StripTrailing(char ch, std::string_view text)
{
    while (!text.empty() && text.back() == ch)
        text.remove_suffix(1);
    return std::string(text);
}

std::string StripLeading(char ch, std::string_view text)
{
    while (!text.empty() && text.front() == ch)
        text.remove_prefix(1);
    return std::string(text);
}

std::string StripEverywhere(char ch, std::string_view text)
{
    // The kept characters are counted in 8 bits: keeping a 255th is a range failure, whatever
    // follows.
    constexpr std::size_t LastCountablePosition = 254;
    std::string kept;
    for (const char c : text) {
        if (c == ch)
            continue;
        // Tested before the append, so exactly 254 kept characters pass; removed ones do not
        // count.
        if (kept.size() == LastCountablePosition)
            throw platform::TFailure(platform::RangeCheckErrorText);
        kept += c;
    }
    return kept;
}

} // namespace

std::string RightChars(std::uint8_t n, std::string_view text)
{
    // Limiting n to the size keeps the unsigned subtraction from wrapping: 4 characters of "ab"
    // start at 0 and give "ab".
    return std::string(text.substr(text.size() - std::min<std::size_t>(n, text.size())));
}

std::string FileExtension(std::string_view path)
{
    const auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string FileBaseName(std::string_view path)
{
    const auto dot = path.rfind('.');
    // The dot is cut off before the separator is sought. "C:\my.figures\Robot" therefore gives
    // "my", which fits its extension ".figures\Robot".
    const auto stem = dot == std::string_view::npos ? path : path.substr(0, dot);
    const auto separator = stem.find_last_of(Separators);
    return std::string(separator == std::string_view::npos ? stem : stem.substr(separator + 1));
}

std::string FolderOf(std::string_view path)
{
    const auto separator = path.find_last_of(Separators);
    if (separator == std::string_view::npos)
        return {};
    const std::string_view folder = path.substr(0, separator);
    // For "C:\robot.obj" the text before the separator is "C:", which on Windows means the drive's
    // current folder, so the separator is kept.
    const bool isRoot = folder.empty() || (folder.size() == 2 && folder[1] == ':');
    return std::string(isRoot ? path.substr(0, separator + 1) : folder);
}

std::string StripChar(char mode, char ch, std::string_view text)
{
    // The cast is needed because toupper is undefined for negative values other than EOF, which a
    // plain char may hold.
    switch (std::toupper(static_cast<unsigned char>(mode))) {
    case 'R':
        return StripTrailing(ch, text);
    case 'L':
        return StripLeading(ch, text);
    case 'B':
        return StripTrailing(ch, StripLeading(ch, text));
    case 'A':
        return StripEverywhere(ch, text);
    default:
        return std::string(text);
    }
}

} // namespace names
