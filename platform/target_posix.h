// Where an output goes, found before anything is written.
#pragma once

#include "platform/file.h"

#include <string>

#include <sys/stat.h>

namespace platform {

// The path itself, or the regular file a symbolic link at it leads to, so that the link stays;
// and whether a file is there to be replaced.
struct TTarget
{
    std::string Path;
    bool Exists = false;
    struct stat Status = {};
};

// Fails as TOutputFile::Create says, for the target itself.
TTarget ResolveTarget(const std::string& path, TExistingTarget existing);

// The target's folder, open for syncing its entries; a folder the user may write but not list is
// still held, only to make names in it.
int OpenFolder(const std::string& folder, const std::string& path);

} // namespace platform
