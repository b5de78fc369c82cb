// The file operations on POSIX systems. An output holds its target's folder open from its
// creation on and makes every name there relative to it: a folder renamed meanwhile still gets
// the output, and no temporary name is ever too long for a path the target fits in.
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/interrupt_posix.h"
#include "platform/path_posix.h"
#include "platform/publish_posix.h"
#include "platform/target_posix.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void TOutputFile::TSystemStateDeleter::operator()(TSystemState* state) const noexcept
{
    if (state->Folder >= 0)
        ::close(state->Folder);
    if (state->SyncThrough >= 0)
        ::close(state->SyncThrough);
    delete state;
}

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

std::int64_t Nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

TFileStamp StampOf(const struct stat& status)
{
    return { Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim),
        static_cast<std::int64_t>(status.st_nlink) };
}

// Where the kernel tells of writes to the open inputs, whichever file system holds them: one
// instance for the process, opened at the first input and kept, as closing one makes the kernel
// wait for its readers, some tens of milliseconds an input would cost. Without it (the system's
// limit on them reached), the stamps alone tell.
class TWriteWatches
{
public:
    // The watch of the file, or NoHandle.
    std::intptr_t Watch(const std::string& path)
    {
        const std::lock_guard lock(Mutex);
        if (Instance < 0)
            Instance = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        const int watch
            = Instance < 0 ? -1 : ::inotify_add_watch(Instance, path.c_str(), IN_MODIFY);
        return watch < 0 ? NoHandle : watch;
    }

    // Whether a write was told of since the watch began; the watch ends.
    bool EndWatch(std::intptr_t watch)
    {
        const std::lock_guard lock(Mutex);
        TakeNotices();
        const bool written = Written.erase(static_cast<int>(watch)) > 0;
        ::inotify_rm_watch(Instance, static_cast<int>(watch));
        return written;
    }

private:
    void TakeNotices()
    {
        alignas(inotify_event) char events[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t count = ::read(Instance, events, sizeof events);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->mask & IN_MODIFY)
                    Written.insert(event->wd);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    std::mutex Mutex;
    int Instance = -1;
    std::set<int> Written;
};

TWriteWatches& WriteWatches()
{
    static TWriteWatches watches;
    return watches;
}

} // namespace

// A POSIX system opens every name as it is written, dots and spaces at its end included.
std::string PathAsOpened(const std::string& path) { return path; }

bool RegularFileExists(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<TFileState> RegularFileState(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return TFileState{ static_cast<std::uint64_t>(status.st_dev),
        static_cast<std::uint64_t>(status.st_ino), static_cast<std::int64_t>(status.st_size),
        Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim) };
}

TInputFile TInputFile::Open(const std::string& path)
{
    // A device is not even opened: opening one may already set it going.
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw TFailure(FileAccessDeniedText, path);
    int descriptor;
    // Without O_NONBLOCK, opening a pipe put in the file's place meanwhile would wait for a
    // writer before it could be refused.
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw OpenFailure(errno, path);
    if (::fstat(descriptor, &status) != 0) {
        const int errorCode = errno;
        ::close(descriptor);
        throw SystemFailure(errorCode, path);
    }
    // Only a regular file has a size to convert: a pipe or a device would give none.
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw TFailure(FileAccessDeniedText, path);
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // Every input is read once from start to end: the system may read further ahead, which is
    // what keeps a disk busy while the run converts. Only a hint, so its outcome does not count.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return TInputFile(
        descriptor, path, status.st_size, StampOf(status), WriteWatches().Watch(path));
}

namespace {

// A file without a name in the temporary folder, for the system to remove once it is closed.
int UnnamedTemporaryFile()
{
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable && *variable ? variable : "/tmp";
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without unnamed files: a named one, whose name goes at once.
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = folder + "/kelpo-input-XXXXXX";
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor >= 0)
            ::unlink(name.c_str());
    }
    if (descriptor < 0)
        throw SystemFailure(errno, StandardInputName);
    return descriptor;
}

// Copies what the descriptor gives, to its end, into the file.
void CopyToEnd(int from, int to)
{
    std::vector<unsigned char> chunk(TransferChunkSize);
    for (;;) {
        ssize_t count = ::read(from, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw SystemFailure(errno, StandardInputName);
        if (count == 0)
            return;
        for (const unsigned char* at = chunk.data(); count > 0;) {
            const ssize_t written = ::write(to, at, static_cast<std::size_t>(count));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                throw SystemFailure(errno, StandardInputName);
            if (written == 0)
                throw TFailure(DiskFullText, StandardInputName);
            at += written;
            count -= written;
        }
    }
}

} // namespace

TInputFile TInputFile::OpenStandardInput()
{
    struct stat status = {};
    if (::fstat(STDIN_FILENO, &status) != 0)
        throw SystemFailure(errno, StandardInputName);
    int descriptor;
    if (S_ISREG(status.st_mode) && ::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
        descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
            throw SystemFailure(errno, StandardInputName);
    } else {
        descriptor = UnnamedTemporaryFile();
        try {
            CopyToEnd(STDIN_FILENO, descriptor);
        } catch (...) {
            ::close(descriptor);
            throw;
        }
        if (::lseek(descriptor, 0, SEEK_SET) != 0 || ::fstat(descriptor, &status) != 0) {
            const int errorCode = errno;
            ::close(descriptor);
            throw SystemFailure(errorCode, StandardInputName);
        }
    }
    return TInputFile(descriptor, StandardInputName, status.st_size, StampOf(status));
}

void TInputFile::CloseQuietly() noexcept
{
    if (Handle.IsOpen())
        ::close(Descriptor(Handle.Get()));
    if (WriteNotices.IsOpen())
        WriteWatches().EndWatch(WriteNotices.Release());
}

// One read from the file; 0 only at its end.
int TInputFile::ReadFromFile(std::span<unsigned char> buffer)
{
    ssize_t count;
    do
        count = ::read(Descriptor(Handle.Get()), buffer.data(), buffer.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw SystemFailure(errno, FilePath);
    return static_cast<int>(count);
}

void TInputFile::Close()
{
    const int descriptor = Descriptor(Handle.Release());
    struct stat status = {};
    const bool measured = ::fstat(descriptor, &status) == 0;
    const int measureError = errno;
    unsigned char beyond;
    const bool dataBeyond = ::pread(descriptor, &beyond, 1, SizeAtOpen) > 0;
    const bool written = WriteNotices.IsOpen() && WriteWatches().EndWatch(WriteNotices.Release());
    if (::close(descriptor) != 0)
        throw SystemFailure(errno, FilePath);
    if (!measured)
        throw SystemFailure(measureError, FilePath);
    if (status.st_size != SizeAtOpen || StampOf(status).ContentMayDifferFrom(StampAtOpen)
        || dataBeyond || written)
        throw TFailure(FileChangedText, FilePath);
}

void CheckOutputTarget(const std::string& path, TExistingTarget existing)
{
    EndIfInterruptedDuringCommit();
    ResolveTarget(path, existing);
}

TOutputFile TOutputFile::Create(const std::string& path, TExistingTarget existing)
{
    EndIfInterruptedDuringCommit();
    TTarget target = ResolveTarget(path, existing);
    std::unique_ptr<TSystemState, TSystemStateDeleter> system(new TSystemState);
    const TFolder folder = OpenFolder(FolderOf(target.Path), path);
    system->Folder = folder.Descriptor;
    system->FolderSyncable = folder.Syncable;
    system->FolderKeepsEveryName = folder.KeepsEveryName;
    if (target.Exists)
        system->Kept = AttributesOf(target.Path, target.Status);
    // A replacement may hold what only some were allowed to read: it is its owner's alone until
    // it takes the replaced file's mode. A new file is made as any other, for the umask to decide.
    const mode_t mode = target.Exists ? 0600 : 0666;
    TCreatedFile file = CreateOutputFile(*system, NameOf(target.Path), mode, path);
    if (!system->FolderSyncable) {
        system->SyncThrough = ::fcntl(file.Descriptor, F_DUPFD_CLOEXEC, 0);
        if (system->SyncThrough < 0) {
            const int errorCode = errno;
            ::close(file.Descriptor);
            if (!file.TemporaryName.empty())
                RemoveTemporaryName(system->Folder, file.TemporaryName);
            throw SystemFailure(errorCode, path);
        }
    }
    return TOutputFile(file.Descriptor, path, std::move(target.Path), std::move(file.TemporaryName),
        existing, target.Exists, std::move(system));
}

// A file without a name vanishes with its handle; a named one is removed.
void TOutputFile::Discard() noexcept
{
    if (!Handle.IsOpen())
        return;
    ::close(Descriptor(Handle.Release()));
    if (!TemporaryPath.empty())
        RemoveTemporaryName(System->Folder, TemporaryPath);
}

// One write of all the bytes; the system storing only part of them is a full disk.
void TOutputFile::WriteToFile(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    ssize_t count;
    do
        count = ::write(Descriptor(Handle.Get()), bytes.data(), bytes.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw SystemFailure(errno, FilePath);
    if (static_cast<std::size_t>(count) < bytes.size())
        throw TFailure(DiskFullText, FilePath);
}

TOutputFile TOutputFile::StandardOutput()
{
    const int descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        throw SystemFailure(errno, StandardOutputName);
    TOutputFile output(
        descriptor, StandardOutputName, StandardOutputName, {}, TExistingTarget::Replace, false);
    output.IsStream = true;
    return output;
}

void TOutputFile::CommitStream()
{
    const int descriptor = Descriptor(Handle.Release());
    struct stat status = {};
    // A pipe or a terminal keeps nothing to put on a disk.
    const bool synced
        = ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || ::fsync(descriptor) == 0;
    const int syncError = errno;
    if (::close(descriptor) != 0 && synced)
        throw SystemFailure(errno, FilePath);
    if (!synced)
        throw SystemFailure(syncError, FilePath);
}

void TOutputFile::Commit()
{
    Flush();
    if (IsStream)
        return CommitStream();
    if (ReplacesExistingFile)
        GiveKeptAttributes(Descriptor(Handle.Get()), System->Kept, FilePath);
    // The content is on the disk before a name leads to it: after a power cut the target holds
    // the old file or the new one whole, never a file cut short or empty.
    if (::fsync(Descriptor(Handle.Get())) != 0)
        throw SystemFailure(errno, FilePath);
    const TCreatedFile file{ Descriptor(Handle.Release()), TemporaryPath };
    TCommitHeld held;
    PublishAndClose(file, *System, NameOf(TargetPath), Existing, FilePath);
    held.OutputInPlace();
    SyncFolder(*System, FilePath);
}

} // namespace platform
