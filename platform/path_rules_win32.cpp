// Windows' reading of a path's last name.
#include "platform/path_rules_win32.h"
#include "platform/file.h"

#include <algorithm>

namespace platform {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualInAnyCase(std::string_view name, std::string_view reserved)
{
    return std::ranges::equal(
        name, reserved, [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}

} // namespace

bool NamesAReservedDevice(std::string_view path)
{
    const auto separator = path.find_last_of("\\/");
    std::string_view name = path.substr(separator == std::string_view::npos ? 0 : separator + 1);
    // A drive and a name without a separator between ("C:NUL") name the device too.
    if (separator == std::string_view::npos && name.size() >= 2 && name[1] == ':')
        name.remove_prefix(2);
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::ranges::any_of(ReservedDeviceNames,
        [name](std::string_view reserved) { return EqualInAnyCase(name, reserved); });
}

std::string PathAsOpened(const std::string& path)
{
    if (path.starts_with(R"(\\?\)"))
        return path;
    // npos + 1 is 0: a bare name begins the path.
    const std::size_t nameBegins = path.find_last_of("\\/:") + 1;
    const std::size_t nameEnds = path.find_last_not_of(". ") + 1;
    // A last name of only dots and spaces ("." or "..", or none after a separator) is a folder's,
    // which stays as written.
    if (nameEnds <= nameBegins)
        return path;
    return path.substr(0, nameEnds);
}

} // namespace platform
