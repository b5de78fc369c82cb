#include "platform/kept_attributes_posix.h"

#include "platform/path_posix.h"

#include <algorithm>
#include <cerrno>

#include <sys/xattr.h>
#include <unistd.h>

namespace platform {
namespace {

std::vector<std::string> ExtendedAttributeNames(const std::vector<char>& list)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size(); at += names.back().size() + 1)
        names.emplace_back(list.data() + at);
    return names;
}

// The names of a file's extended attributes, by path or (descriptor >= 0) by descriptor; none
// where the file system has none.
std::vector<std::string> ExtendedAttributesOf(const std::string& path, int descriptor = -1)
{
    for (;;) {
        const ssize_t size = descriptor >= 0 ? ::flistxattr(descriptor, nullptr, 0)
                                             : ::listxattr(path.c_str(), nullptr, 0);
        if (size <= 0)
            return {};
        std::vector<char> list(static_cast<std::size_t>(size));
        const ssize_t listed = descriptor >= 0
            ? ::flistxattr(descriptor, list.data(), list.size())
            : ::listxattr(path.c_str(), list.data(), list.size());
        if (listed >= 0) {
            list.resize(static_cast<std::size_t>(listed));
            return ExtendedAttributeNames(list);
        }
        if (errno != ERANGE)
            return {};
    }
}

} // namespace

TKeptAttributes AttributesOf(const std::string& path, const struct stat& status)
{
    TKeptAttributes kept{ status, {} };
    for (const std::string& name : ExtendedAttributesOf(path)) {
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            continue;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (read < 0)
            continue;
        value.resize(static_cast<std::size_t>(read));
        kept.Extended.emplace_back(name, std::move(value));
    }
    return kept;
}

void GiveKeptAttributes(int descriptor, const TKeptAttributes& kept, const std::string& path)
{
    // Only root may give a file away; anyone else still keeps the group where they belong to it.
    if (::fchown(descriptor, kept.Status.st_uid, kept.Status.st_gid) != 0) [[maybe_unused]]
        const int groupKept = ::fchown(descriptor, -1, kept.Status.st_gid);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (::fchmod(descriptor, kept.Status.st_mode & 07777) != 0 && errno != ENOSYS
        && errno != EOPNOTSUPP && errno != EPERM)
        throw SystemFailure(errno, path);
    // An access list the folder handed down to the new file, the replaced file did not have.
    for (const std::string& name : ExtendedAttributesOf({}, descriptor)) {
        const auto sameName = [&](const auto& attribute) { return attribute.first == name; };
        if (std::none_of(kept.Extended.begin(), kept.Extended.end(), sameName))
            ::fremovexattr(descriptor, name.c_str());
    }
    for (const auto& [name, value] : kept.Extended)
        ::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0);
}

} // namespace platform
