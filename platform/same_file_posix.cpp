// One file under two names, also where the file system numbers each spelling of a name apart.
#include "platform/file.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Whether two names are the same but for case, as exFAT and FAT compare names. A byte that
// begins no UTF-8 character stands for itself, so that any names can be compared.
bool EqualIgnoringCase(std::string_view first, std::string_view second)
{
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const auto upper = [](char32_t character) -> char32_t {
        if (unicode)
            return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(character), unicode));
        return character < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(character)))
                                : character;
    };
    const auto next = [](std::string_view text, std::size_t& at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        return NextUtf8Character(text, at).value_or(lead);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        const char32_t a = next(first, i);
        const char32_t b = next(second, j);
        if (a != b && upper(a) != upper(b))
            return false;
    }
    return i == first.size() && j == second.size();
}

bool FolderLists(const std::string& folder, std::string_view name)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return false;
    bool listed = false;
    while (const dirent* entry = ::readdir(listing))
        if (name == entry->d_name) {
            listed = true;
            break;
        }
    ::closedir(listing);
    return listed;
}

std::vector<std::string> PartsOf(const std::string& absolutePath)
{
    std::vector<std::string> parts;
    std::size_t begin = 1;
    while (begin <= absolutePath.size()) {
        const std::size_t end = std::min(absolutePath.find('/', begin), absolutePath.size());
        if (end > begin)
            parts.push_back(absolutePath.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// Whether two paths to existing files of one device, whose file numbers differ, still name one
// folder entry: a file system that ignores case but numbers files by the name they were looked
// up by (exFAT or FAT through FUSE) gives each spelling its own number. Spellings that differ
// in more than case, or that the folder lists both as they are, are two entries.
bool SameEntryInAnotherCase(const std::string& first, const std::string& second)
{
    char firstResolved[PATH_MAX];
    char secondResolved[PATH_MAX];
    if (!::realpath(first.c_str(), firstResolved) || !::realpath(second.c_str(), secondResolved))
        return false;
    const auto firstParts = PartsOf(firstResolved);
    const auto secondParts = PartsOf(secondResolved);
    if (firstParts.size() != secondParts.size())
        return false;
    std::string folder = "/";
    for (std::size_t i = 0; i < firstParts.size(); ++i) {
        const std::string& a = firstParts[i];
        const std::string& b = secondParts[i];
        if (a != b
            && (!EqualIgnoringCase(a, b) || (FolderLists(folder, a) && FolderLists(folder, b))))
            return false;
        folder += (i == 0 ? "" : "/") + a;
    }
    return true;
}

} // namespace

bool SameExistingFile(const std::string& first, const std::string& second)
{
    struct stat firstStatus = {};
    struct stat secondStatus = {};
    if (::stat(first.c_str(), &firstStatus) != 0 || ::stat(second.c_str(), &secondStatus) != 0
        || firstStatus.st_dev != secondStatus.st_dev)
        return false;
    return firstStatus.st_ino == secondStatus.st_ino || SameEntryInAnotherCase(first, second);
}

} // namespace platform
