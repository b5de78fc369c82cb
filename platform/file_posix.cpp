// The file operations on POSIX systems.
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_testing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Signals that end the process, whose handler removes a named temporary file first.
constexpr int InterruptSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

bool NamedTemporaryFilesOnly = false;

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    if (separator == std::string::npos)
        return ".";
    if (separator == 0)
        return "/";
    return path.substr(0, separator);
}

std::string NameOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool FolderExists(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A missing file and a missing folder report the same code; the user is told which it is.
TFailure OpenFailure(int errorCode, const std::string& path)
{
    if (errorCode == ENOTDIR || (errorCode == ENOENT && !FolderExists(FolderOf(path))))
        return TFailure(InvalidFilenameText, path);
    if (errorCode == ENOENT)
        return TFailure(FileNotFoundText, path);
    // A socket, or a device with nothing behind it: a node that is no file.
    if (errorCode == ENXIO)
        return TFailure(FileAccessDeniedText, path);
    return TFailure(SystemFailureText(errorCode), path);
}

TFailure SystemFailure(int errorCode, const std::string& path)
{
    return TFailure(SystemFailureText(errorCode), path);
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// The named temporary file not yet committed or discarded, kept where a signal handler may read
// it: a fixed buffer, and a flag set only once the buffer holds the whole name.
char UnfinishedOutput[PATH_MAX];
volatile std::sig_atomic_t HasUnfinishedOutput = 0;

void RememberUnfinishedOutput(const std::string& temporaryPath)
{
    HasUnfinishedOutput = 0;
    if (temporaryPath.size() >= sizeof UnfinishedOutput)
        return;
    std::memcpy(UnfinishedOutput, temporaryPath.c_str(), temporaryPath.size() + 1);
    HasUnfinishedOutput = 1;
}

void ForgetUnfinishedOutput(const std::string& temporaryPath)
{
    if (HasUnfinishedOutput && temporaryPath == UnfinishedOutput)
        HasUnfinishedOutput = 0;
}

extern "C" void RemoveUnfinishedOutputAndEnd(int signalNumber)
{
    if (HasUnfinishedOutput)
        ::unlink(UnfinishedOutput);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Holds back the interrupts while a named temporary file exists that the handler does not know
// of yet (or no longer), so that no moment is left in which one would leave it behind.
class TInterruptsHeld
{
public:
    TInterruptsHeld()
    {
        sigset_t interrupts;
        sigemptyset(&interrupts);
        for (const int signalNumber : InterruptSignals)
            sigaddset(&interrupts, signalNumber);
        ::pthread_sigmask(SIG_BLOCK, &interrupts, &Previous);
    }
    ~TInterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
    TInterruptsHeld(const TInterruptsHeld&) = delete;
    TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

private:
    sigset_t Previous;
};

// A name for a temporary file beside the target, never longer than the target's own name, so
// that a path the target fits in fits it too.
std::string TemporaryNameBeside(const std::string& targetPath)
{
    static std::atomic<unsigned> counter{ 0 };
    static const unsigned processSalt = std::random_device{}();
    const unsigned unique = processSalt ^ (static_cast<unsigned>(::getpid()) << 12) ^ counter++;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", unique);
    std::string name = ".kelpo-" + std::string(digits) + ".tmp";
    const std::size_t room = NameOf(targetPath).size();
    if (name.size() > room)
        name = room >= 2 ? "." + name.substr(7, room - 1) : name.substr(7, 1);
    return FolderOf(targetPath) + "/" + name;
}

// Where the output goes: the path itself, or the regular file a symbolic link at it leads to, so
// that the link stays. Also tells whether a file is there to be replaced.
struct TTarget
{
    std::string Path;
    bool Exists = false;
    struct stat Status = {};
};

TTarget ResolveTarget(const std::string& path, TExistingTarget existing)
{
    TTarget target{ path };
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT)
            throw OpenFailure(errno, path);
        if (!FolderExists(FolderOf(path)))
            throw TFailure(InvalidFilenameText, path);
        return target;
    }
    // As cp does, nothing is written through a link that leads nowhere or round in a loop.
    const bool linked = S_ISLNK(entry.st_mode);
    if (linked && ::stat(path.c_str(), &entry) != 0)
        throw TFailure(InvalidFilenameText, path);
    target.Status = entry;
    target.Exists = true;
    // A folder, a device, a pipe or a socket is no file to replace, and is left as it is.
    if (!S_ISREG(target.Status.st_mode))
        throw TFailure(FileAccessDeniedText, path);
    char linkedFile[PATH_MAX];
    if (linked) {
        if (!::realpath(path.c_str(), linkedFile))
            throw TFailure(InvalidFilenameText, path);
        target.Path = linkedFile;
    }
    if (existing == TExistingTarget::Keep)
        throw TFailure(FileAlreadyExistsText, path);
    // Renaming would replace a file the user may not write; refuse as writing to it would.
    if (::access(target.Path.c_str(), W_OK) != 0)
        throw OpenFailure(errno, path);
    return target;
}

// A file without a name in the folder, or no handle where the file system has no such files.
int CreateUnnamedFile(const std::string& folder, const std::string& path)
{
    if (NamedTemporaryFilesOnly)
        return -1;
    int descriptor;
    do
        descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0)
        return descriptor;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        return -1;
    throw OpenFailure(errno, path);
}

// Gives the unnamed file a name; false when that name exists.
bool LinkUnnamedFile(int descriptor, const std::string& name, int& errorCode)
{
    errorCode = 0;
    if (::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // Without the right to link by descriptor, the process's own view of it serves.
    if (errno == ENOENT || errno == EPERM) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
    }
    errorCode = errno;
    return false;
}

// Links the file under a temporary name and renames that over the target, with the interrupts
// held so that the name is never left behind.
bool ReplaceWithUnnamedFile(int descriptor, const std::string& targetPath, int& errorCode)
{
    const TInterruptsHeld held;
    std::string temporaryPath;
    do
        temporaryPath = TemporaryNameBeside(targetPath);
    while (!LinkUnnamedFile(descriptor, temporaryPath, errorCode) && errorCode == EEXIST);
    if (errorCode != 0)
        return false;
    if (::rename(temporaryPath.c_str(), targetPath.c_str()) == 0)
        return true;
    errorCode = errno;
    ::unlink(temporaryPath.c_str());
    return false;
}

// Linking refuses a name that exists, so a file that appeared during the run is never replaced
// unasked.
void LinkInAndClose(int descriptor, const std::string& targetPath, TExistingTarget existing,
    const std::string& path)
{
    int errorCode = 0;
    bool linked = LinkUnnamedFile(descriptor, targetPath, errorCode);
    if (!linked && errorCode == EEXIST && existing == TExistingTarget::Replace)
        linked = ReplaceWithUnnamedFile(descriptor, targetPath, errorCode);
    const bool closed = ::close(descriptor) == 0;
    if (!linked && errorCode == EEXIST)
        throw TFailure(FileAlreadyExistsText, path);
    if (!linked)
        throw SystemFailure(errorCode, path);
    if (!closed)
        throw SystemFailure(errno, path);
}

void RenameInAndClose(int descriptor, const std::string& temporaryPath,
    const std::string& targetPath, TExistingTarget existing, const std::string& path)
{
    const TInterruptsHeld held;
    const bool closed = ::close(descriptor) == 0;
    int errorCode = errno;
    bool published = false;
    bool temporaryNameStays = true;
    if (closed && existing == TExistingTarget::Keep) {
        published = ::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, targetPath.c_str(),
                        RENAME_NOREPLACE)
            == 0;
        temporaryNameStays = !published;
        errorCode = errno;
        // A file system without that rename still refuses to link over an existing name.
        if (!published && errorCode == EINVAL) {
            published = ::link(temporaryPath.c_str(), targetPath.c_str()) == 0;
            errorCode = errno;
        }
    } else if (closed) {
        published = ::rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
        temporaryNameStays = !published;
        errorCode = errno;
    }
    if (temporaryNameStays)
        ::unlink(temporaryPath.c_str());
    ForgetUnfinishedOutput(temporaryPath);
    if (!published && errorCode == EEXIST)
        throw TFailure(FileAlreadyExistsText, path);
    if (!published)
        throw SystemFailure(errorCode, path);
}

} // namespace

namespace testing {

void UseNamedTemporaryFiles() { NamedTemporaryFilesOnly = true; }

} // namespace testing

std::string SystemFailureText(int errorCode)
{
    switch (errorCode) {
    case EMFILE:
    case ENFILE:
        return TooManyOpenFilesText;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileAccessDeniedText;
    case ENAMETOOLONG:
    case ELOOP:
        return InvalidFilenameText;
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

void RemoveUnfinishedOutputOnInterrupt()
{
    for (const int signalNumber : InterruptSignals) {
        struct sigaction previous = {};
        ::sigaction(signalNumber, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction cleanup = {};
        cleanup.sa_handler = RemoveUnfinishedOutputAndEnd;
        sigemptyset(&cleanup.sa_mask);
        ::sigaction(signalNumber, &cleanup, nullptr);
    }
    // A write past the limit then fails with EFBIG and the run cleans up as after any failure.
    ::signal(SIGXFSZ, SIG_IGN);
}

bool RegularFileExists(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool SameExistingFile(const std::string& first, const std::string& second)
{
    struct stat firstStatus = {};
    struct stat secondStatus = {};
    return ::stat(first.c_str(), &firstStatus) == 0 && ::stat(second.c_str(), &secondStatus) == 0
        && firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

TInputFile TInputFile::Open(const std::string& path)
{
    int descriptor;
    // Without O_NONBLOCK, opening a pipe would wait for a writer before it could be refused.
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw OpenFailure(errno, path);
    struct stat status = {};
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
    return TInputFile(descriptor, path, status.st_size);
}

void TInputFile::CloseQuietly() noexcept
{
    if (Handle != NoHandle)
        ::close(Descriptor(Handle));
}

// One read from the file; 0 only at its end.
int TInputFile::ReadFromFile(std::span<unsigned char> buffer)
{
    ssize_t count;
    do
        count = ::read(Descriptor(Handle), buffer.data(), buffer.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw SystemFailure(errno, FilePath);
    return static_cast<int>(count);
}

void TInputFile::Close()
{
    const int descriptor = Descriptor(std::exchange(Handle, NoHandle));
    if (::close(descriptor) != 0)
        throw SystemFailure(errno, FilePath);
}

void CheckOutputTarget(const std::string& path, TExistingTarget existing)
{
    ResolveTarget(path, existing);
}

TOutputFile TOutputFile::Create(const std::string& path, TExistingTarget existing)
{
    TTarget target = ResolveTarget(path, existing);
    const std::string folder = FolderOf(target.Path);
    std::string temporaryPath;
    int descriptor = CreateUnnamedFile(folder, path);
    std::optional<TInterruptsHeld> held;
    if (descriptor < 0)
        held.emplace();
    while (descriptor < 0) {
        temporaryPath = TemporaryNameBeside(target.Path);
        // 0666 as for any new file: the umask decides, unless the target's own bits replace it.
        descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST && errno != EINTR)
            throw OpenFailure(errno, path);
    }
    TOutputFile output(descriptor, path, std::move(target.Path), std::move(temporaryPath), existing,
        target.Exists);
    if (!output.TemporaryPath.empty())
        RememberUnfinishedOutput(output.TemporaryPath);
    held.reset();
    if (target.Exists) {
        // Only root may give a file away; anyone else's replacement becomes their own.
        [[maybe_unused]] const int ownerKept
            = ::fchown(descriptor, target.Status.st_uid, target.Status.st_gid);
        if (::fchmod(descriptor, target.Status.st_mode & 07777) != 0)
            throw SystemFailure(errno, path);
    }
    return output;
}

// A file without a name vanishes with its handle; a named one is removed.
void TOutputFile::Discard() noexcept
{
    if (Handle == NoHandle)
        return;
    ::close(Descriptor(std::exchange(Handle, NoHandle)));
    if (!TemporaryPath.empty()) {
        const TInterruptsHeld held;
        ::unlink(TemporaryPath.c_str());
        ForgetUnfinishedOutput(TemporaryPath);
    }
}

// One write of all the bytes; the system storing only part of them is a full disk.
void TOutputFile::WriteToFile(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return;
    ssize_t count;
    do
        count = ::write(Descriptor(Handle), bytes.data(), bytes.size());
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw SystemFailure(errno, FilePath);
    if (static_cast<std::size_t>(count) < bytes.size())
        throw TFailure(DiskFullText, FilePath);
}

void TOutputFile::Commit()
{
    Flush();
    // Only a replacement needs the data on disk before it takes the target's place: after a crash
    // the old file or the new one is there, never neither. A new file has nothing to lose.
    if (ReplacesExistingFile && ::fsync(Descriptor(Handle)) != 0)
        throw SystemFailure(errno, FilePath);
    const int descriptor = Descriptor(std::exchange(Handle, NoHandle));
    if (TemporaryPath.empty())
        LinkInAndClose(descriptor, TargetPath, Existing, FilePath);
    else
        RenameInAndClose(descriptor, TemporaryPath, TargetPath, Existing, FilePath);
}

} // namespace platform
