// Creating an output beside its target and putting it in the target's place.
#pragma once

#include "platform/file.h"
#include "platform/kept_attributes_posix.h"

#include <string>

#include <sys/types.h>

namespace platform {

// How a file without a name gets one: by its descriptor, or through the process's view of its
// own descriptors in /proc where linking by descriptor needs a right the user lacks.
enum class TLinkWay { ByDescriptor, ThroughProcessView };

struct TOutputFile::TSystemState
{
    int Folder = -1; // the target's, held open
    bool FolderSyncable = true;
    bool FolderKeepsEveryName = false; // append-only
    // Where the folder cannot be synced: a second descriptor of the output, through which its
    // whole file system is, the folder's entries with it.
    int SyncThrough = -1;
    TLinkWay Link = TLinkWay::ByDescriptor;
    TKeptAttributes Kept; // of the replaced file, if any
};

// The file an output is written to, in the target's folder.
struct TCreatedFile
{
    int Descriptor = -1;
    // Empty for a file without a name; otherwise a `.kelpo-....tmp` name, which an ending signal
    // removes from now on.
    std::string TemporaryName;
};

// A file without a name that this process can link in where the file system has such files,
// else one under a temporary name.
TCreatedFile CreateOutputFile(TOutputFile::TSystemState& system, const std::string& targetName,
    mode_t mode, const std::string& path);

// Closes the file and gives it the target's name. Without leave to replace, a file that has
// that name meanwhile is never replaced: "File already exists"; with it, neither is anything at
// that name that is no file (a pipe, a socket, a device made meanwhile): "File access denied".
// A temporary name is gone afterwards, or the failure names it as left behind.
void PublishAndClose(const TCreatedFile& file, const TOutputFile::TSystemState& system,
    const std::string& targetName, TExistingTarget existing, const std::string& path);

// Removes an unpublished file's temporary name.
void RemoveTemporaryName(int folder, const std::string& temporaryName);

// The new name on the disk as well as the content it names: the folder synced, or where it is
// held without the right to list it, its whole file system. A file system that does not sync
// folders is taken as is. Called once the output is in place, so its failure says so.
void SyncFolder(const TOutputFile::TSystemState& system, const std::string& path);

} // namespace platform
