#include "platform/publish_posix.h"

#include "platform/file_testing.h"
#include "platform/interrupt_posix.h"
#include "platform/path_posix.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool NamedTemporaryFilesOnly = false;

// Tries to find a free temporary name this many times; each try is a fresh random name, so only a
// file system that refuses every name ends there.
constexpr int TemporaryNameAttempts = 100;

// How a system call that was tried ended.
struct TAttempt
{
    bool Succeeded = false;
    int ErrorCode = 0; // when it failed
};

TAttempt Failed(int errorCode) { return { false, errorCode }; }

// A fresh name for a temporary file, recognisable as Kelpo's and never the target's own.
std::string TemporaryNameFor(std::string_view targetName)
{
    static std::mt19937_64 random(
        (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
    for (;;) {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
        std::string name = ".kelpo-" + std::string(digits) + ".tmp";
        if (name != targetName)
            return name;
    }
}

std::string ProcessViewOf(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// Asks whether the unnamed file can be linked in, by linking it to the folder itself: that fails
// in any case, with "exists" only once the right to link was granted.
bool CanLink(int descriptor, int folder, TLinkWay way)
{
    const int result = way == TLinkWay::ByDescriptor
        ? ::linkat(descriptor, "", folder, ".", AT_EMPTY_PATH)
        : ::linkat(AT_FDCWD, ProcessViewOf(descriptor).c_str(), folder, ".", AT_SYMLINK_FOLLOW);
    return result != 0 && errno == EEXIST;
}

// A file without a name in the folder that this process can link in, or -1 where the file
// system has no such files or the process could not give it a name.
int CreateUnnamedFile(TOutputFile::TSystemState& system, mode_t mode, const std::string& path)
{
    if (NamedTemporaryFilesOnly)
        return -1;
    int descriptor;
    do
        descriptor = ::openat(system.Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return -1;
        throw OpenFailure(errno, path);
    }
    for (const TLinkWay way : { TLinkWay::ByDescriptor, TLinkWay::ThroughProcessView })
        if (CanLink(descriptor, system.Folder, way)) {
            system.Link = way;
            return descriptor;
        }
    ::close(descriptor);
    return -1;
}

TCreatedFile CreateNamedFile(const TOutputFile::TSystemState& system,
    const std::string& targetName, mode_t mode, const std::string& path)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string name = TemporaryNameFor(targetName);
        const TInterruptsHeld held;
        const int descriptor
            = ::openat(system.Folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            RememberUnfinishedTemporary(system.Folder, name);
            return { descriptor, std::move(name) };
        }
        if (errno != EEXIST && errno != EINTR)
            throw OpenFailure(errno, path);
    }
    throw SystemFailure(EEXIST, path);
}

// Whether what has the name now may be replaced: a regular file, or a symbolic link, which is
// replaced as a name; not a pipe, a socket or a device put there during the run. The name gone
// counts as replaceable: the rename then makes it anew.
TAttempt MayReplace(int folder, const std::string& name)
{
    struct stat entry = {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TAttempt{ true } : Failed(errno);
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode))
        return Failed(EACCES);
    return { true };
}

// Gives the unnamed file a name; EEXIST when one exists.
TAttempt LinkUnnamedFile(
    int descriptor, const TOutputFile::TSystemState& system, const std::string& name)
{
    const int result = system.Link == TLinkWay::ByDescriptor
        ? ::linkat(descriptor, "", system.Folder, name.c_str(), AT_EMPTY_PATH)
        : ::linkat(AT_FDCWD, ProcessViewOf(descriptor).c_str(), system.Folder, name.c_str(),
            AT_SYMLINK_FOLLOW);
    return result == 0 ? TAttempt{ true } : Failed(errno);
}

// Links the file under a temporary name and renames that over the target. Each attempt is held
// from the link to the rename, so that the temporary name is never left behind.
TAttempt ReplaceWithUnnamedFile(
    int descriptor, const TOutputFile::TSystemState& system, const std::string& targetName)
{
    if (const TAttempt replaceable = MayReplace(system.Folder, targetName); !replaceable.Succeeded)
        return replaceable;
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        const std::string temporaryName = TemporaryNameFor(targetName);
        const TInterruptsHeld held;
        const TAttempt linked = LinkUnnamedFile(descriptor, system, temporaryName);
        if (!linked.Succeeded) {
            if (linked.ErrorCode == EEXIST)
                continue;
            return linked;
        }
        if (::renameat(system.Folder, temporaryName.c_str(), system.Folder, targetName.c_str())
            == 0)
            return { true };
        const int errorCode = errno;
        ::unlinkat(system.Folder, temporaryName.c_str(), 0);
        return Failed(errorCode);
    }
    return Failed(EEXIST);
}

TFailure PublishFailure(const TAttempt& published, const std::string& path)
{
    if (published.ErrorCode == EEXIST)
        return TFailure(FileAlreadyExistsText, path);
    return SystemFailure(published.ErrorCode, path);
}

void ThrowUnlessPublished(const TAttempt& published, const std::string& path)
{
    if (!published.Succeeded)
        throw PublishFailure(published, path);
}

TAttempt RemoveUnpublishedName(int folder, const std::string& temporaryName)
{
    const TInterruptsHeld held;
    const bool removed = ::unlinkat(folder, temporaryName.c_str(), 0) == 0;
    const int errorCode = errno;
    ForgetUnfinishedTemporary();
    return removed ? TAttempt{ true } : Failed(errorCode);
}

// Linking refuses a name that exists, so a file that appeared during the run is never replaced
// unasked.
void LinkInAndClose(int descriptor, const TOutputFile::TSystemState& system,
    const std::string& targetName, TExistingTarget existing, const std::string& path)
{
    TAttempt linked = LinkUnnamedFile(descriptor, system, targetName);
    // In an append-only folder the temporary name the replacement goes through would stay.
    if (!linked.Succeeded && linked.ErrorCode == EEXIST && existing == TExistingTarget::Replace)
        linked = system.FolderKeepsEveryName
            ? Failed(EPERM)
            : ReplaceWithUnnamedFile(descriptor, system, targetName);
    const bool closed = ::close(descriptor) == 0;
    const int closeError = errno;
    ThrowUnlessPublished(linked, path);
    if (!closed)
        throw SystemFailure(closeError, path);
}

bool CannotLink(int errorCode)
{
    return errorCode == EPERM || errorCode == EOPNOTSUPP || errorCode == ENOSYS
        || errorCode == EMLINK;
}

// A rename of the temporary file onto the target, and whether its temporary name is still there
// to remove.
struct TRenaming
{
    TAttempt Renamed;
    bool TemporaryNameStays = true;
};

// Moves the temporary file to the target's name only if no file has that name. Where the file
// system has neither a rename that refuses to replace nor links, the name is first claimed by
// creating an empty file there, which fails if one exists, and the rename then replaces only
// that.
TRenaming RenameWithoutReplacing(
    int folder, const std::string& temporaryName, const std::string& targetName)
{
    if (::renameat2(folder, temporaryName.c_str(), folder, targetName.c_str(), RENAME_NOREPLACE)
        == 0)
        return { { true }, false };
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return { Failed(errno) };
    if (::linkat(folder, temporaryName.c_str(), folder, targetName.c_str(), 0) == 0)
        return { { true } };
    if (!CannotLink(errno))
        return { Failed(errno) };

    const TInterruptsHeld held;
    const int claim
        = ::openat(folder, targetName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0)
        return { Failed(errno) };
    RememberUnfinishedClaim(folder, targetName);
    ::close(claim);
    const bool renamed = ::renameat(folder, temporaryName.c_str(), folder, targetName.c_str()) == 0;
    const int errorCode = errno;
    if (!renamed)
        ::unlinkat(folder, targetName.c_str(), 0);
    ForgetUnfinishedClaim();
    return { renamed ? TAttempt{ true } : Failed(errorCode), !renamed };
}

void RenameInAndClose(int descriptor, const TOutputFile::TSystemState& system,
    const std::string& temporaryName, const std::string& targetName, TExistingTarget existing,
    const std::string& path)
{
    TRenaming renaming{ Failed(0) };
    if (::close(descriptor) != 0)
        renaming = { Failed(errno) };
    else if (existing == TExistingTarget::Keep)
        renaming = RenameWithoutReplacing(system.Folder, temporaryName, targetName);
    else if (const TAttempt replaceable = MayReplace(system.Folder, targetName);
             !replaceable.Succeeded)
        renaming = { replaceable };
    else if (::renameat(system.Folder, temporaryName.c_str(), system.Folder, targetName.c_str())
        == 0)
        renaming = { { true }, false };
    else
        renaming = { Failed(errno) };
    const TAttempt removed = renaming.TemporaryNameStays
        ? RemoveUnpublishedName(system.Folder, temporaryName)
        : TAttempt{ true };
    // A failed run says what it leaves behind (the folder no longer lets the name go); a published
    // output is whole whatever became of the extra name.
    if (!renaming.Renamed.Succeeded && !removed.Succeeded)
        throw TFailure(std::string(PublishFailure(renaming.Renamed, path).what())
                + "; the unfinished output " + temporaryName
                + " is left in the folder, which does not let it be removed ("
                + SystemFailureText(removed.ErrorCode) + ")",
            path);
    ThrowUnlessPublished(renaming.Renamed, path);
}

} // namespace

namespace testing {

void UseNamedTemporaryFiles() { NamedTemporaryFilesOnly = true; }

} // namespace testing

TCreatedFile CreateOutputFile(TOutputFile::TSystemState& system, const std::string& targetName,
    mode_t mode, const std::string& path)
{
    if (const int descriptor = CreateUnnamedFile(system, mode, path); descriptor >= 0)
        return { descriptor, {} };
    // A temporary name in an append-only folder could never be removed again.
    if (system.FolderKeepsEveryName)
        throw TFailure(FileAccessDeniedText, path);
    return CreateNamedFile(system, targetName, mode, path);
}

void PublishAndClose(const TCreatedFile& file, const TOutputFile::TSystemState& system,
    const std::string& targetName, TExistingTarget existing, const std::string& path)
{
    if (file.TemporaryName.empty())
        LinkInAndClose(file.Descriptor, system, targetName, existing, path);
    else
        RenameInAndClose(file.Descriptor, system, file.TemporaryName, targetName, existing, path);
}

void RemoveTemporaryName(int folder, const std::string& temporaryName)
{
    RemoveUnpublishedName(folder, temporaryName);
}

void SyncFolder(const TOutputFile::TSystemState& system, const std::string& path)
{
    const int synced
        = system.FolderSyncable ? ::fsync(system.Folder) : ::syncfs(system.SyncThrough);
    if (synced != 0 && errno != EINVAL && errno != EROFS)
        throw TFailure(
            SystemFailureText(errno) + " (the output is in place, but not known to be on the disk)",
            path);
}

} // namespace platform
