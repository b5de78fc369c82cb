// What a replacement takes over from the file it replaces.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace platform {

// The replaced file's owner, group, mode and extended attributes.
struct TKeptAttributes
{
    struct stat Status = {};
    std::vector<std::pair<std::string, std::string>> Extended; // name, value
};

// Those of the regular file at the path, whose status is given; the extended attributes that
// cannot be read are not kept.
TKeptAttributes AttributesOf(const std::string& path, const struct stat& status);

// The replaced file's owner and group, mode and extended attributes (its access list among them)
// for its replacement, as far as the user may set them and the file system keep them: anything
// else is the content's business, not a failure of the run. Fails only where the mode cannot be
// set for another reason than the file system's keeping none.
void GiveKeptAttributes(int descriptor, const TKeptAttributes& kept, const std::string& path);

} // namespace platform
