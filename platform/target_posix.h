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

// Fails as TOutputFile::Create says, for the target itself and for what its folder forbids.
TTarget ResolveTarget(const std::string& path, TExistingTarget existing);

// The target's folder, held open to make every name in it.
struct TFolder
{
    int Descriptor = -1;
    // Held without the right to list it, as a drop box is: such a descriptor names files but
    // cannot be synced, so the output's name is put on the disk with its whole file system.
    bool Syncable = true;
    // Append-only: a name made there cannot be removed or replaced again.
    bool KeepsEveryName = false;
};

TFolder OpenFolder(const std::string& folder, const std::string& path);

} // namespace platform
