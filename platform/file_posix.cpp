// The file operations on POSIX systems.
#include "platform/failure.h"
#include "platform/file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::intptr_t NoHandle = -1;

std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of('/');
    if (separator == std::string::npos)
        return ".";
    if (separator == 0)
        return "/";
    return path.substr(0, separator);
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
    return TFailure(SystemFailureText(errorCode), path);
}

TFailure SystemFailure(int errorCode, const std::string& path)
{
    return TFailure(SystemFailureText(errorCode), path);
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// The temporary file of the newest output not yet committed or discarded, kept where a signal
// handler may read it: a fixed buffer, and a flag set only once the buffer holds the whole name.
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

// The file a symbolic link names, which is what a replacement replaces, so that the link stays.
std::string LinkedFileOf(const std::string& path)
{
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return path;
    char linked[PATH_MAX];
    return ::realpath(path.c_str(), linked) ? std::string(linked) : path;
}

std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{ 0 };
    static const unsigned processSalt = std::random_device{}();
    const unsigned unique = processSalt ^ (static_cast<unsigned>(::getpid()) << 12) ^ counter++;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unique);
    return FolderOf(path) + "/.kelpo-" + suffix + ".tmp";
}

} // namespace

std::string SystemFailureText(int errorCode)
{
    switch (errorCode) {
    case EMFILE:
    case ENFILE:
        return TooManyOpenFilesText;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileAccessDeniedText;
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

void RemoveUnfinishedOutputOnInterrupt()
{
    for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction previous = {};
        ::sigaction(signalNumber, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction cleanup = {};
        cleanup.sa_handler = RemoveUnfinishedOutputAndEnd;
        sigemptyset(&cleanup.sa_mask);
        ::sigaction(signalNumber, &cleanup, nullptr);
    }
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
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw OpenFailure(errno, path);
    // Every input is read once from start to end: the system may read further ahead, which is
    // what keeps a disk busy while the run converts. Only a hint, so its outcome does not count.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return TInputFile(descriptor, path);
}

TInputFile::TInputFile(std::intptr_t handle, std::string path)
    : Handle(handle)
    , FilePath(std::move(path))
    , Chunk(std::make_unique_for_overwrite<TTransferChunk>())
{ }

TInputFile::TInputFile(TInputFile&& other) noexcept
    : Handle(std::exchange(other.Handle, NoHandle))
    , FilePath(std::move(other.FilePath))
    , Chunk(std::move(other.Chunk))
    , ChunkBegin(other.ChunkBegin)
    , ChunkEnd(other.ChunkEnd)
{ }

TInputFile& TInputFile::operator=(TInputFile&& other) noexcept
{
    if (this != &other) {
        if (Handle != NoHandle)
            ::close(Descriptor(Handle));
        Handle = std::exchange(other.Handle, NoHandle);
        FilePath = std::move(other.FilePath);
        Chunk = std::move(other.Chunk);
        ChunkBegin = other.ChunkBegin;
        ChunkEnd = other.ChunkEnd;
    }
    return *this;
}

TInputFile::~TInputFile()
{
    if (Handle != NoHandle)
        ::close(Descriptor(Handle));
}

std::int32_t TInputFile::Size() const
{
    struct stat status = {};
    if (::fstat(Descriptor(Handle), &status) != 0)
        throw SystemFailure(errno, FilePath);
    if (status.st_size > INT32_MAX)
        throw TFailure(RangeCheckErrorText, FilePath);
    return static_cast<std::int32_t>(status.st_size);
}

// Hands out what the chunk still holds.
int TInputFile::TakeBuffered(std::span<unsigned char> buffer)
{
    const auto count = std::min<std::size_t>(buffer.size(), ChunkEnd - ChunkBegin);
    std::memcpy(buffer.data(), Chunk->Bytes + ChunkBegin, count);
    ChunkBegin += static_cast<int>(count);
    return static_cast<int>(count);
}

bool TInputFile::Refill()
{
    ChunkBegin = 0;
    ChunkEnd = ReadFromFile(std::span(Chunk->Bytes));
    return ChunkEnd > 0;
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

int TInputFile::Read(std::span<unsigned char> buffer)
{
    int done = TakeBuffered(buffer);
    while (done < static_cast<int>(buffer.size())) {
        const auto rest = buffer.subspan(done);
        int count;
        if (rest.size() >= TransferChunkSize)
            count = ReadFromFile(rest); // straight into the caller's bytes, with no copy between
        else
            count = Refill() ? TakeBuffered(rest) : 0;
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

unsigned char TInputFile::ReadByte()
{
    if (ChunkBegin == ChunkEnd && !Refill())
        throw TFailure(ReadBeyondEndText, FilePath);
    return Chunk->Bytes[ChunkBegin++];
}

void TInputFile::Close()
{
    const int descriptor = Descriptor(std::exchange(Handle, NoHandle));
    if (::close(descriptor) != 0)
        throw SystemFailure(errno, FilePath);
}

TOutputFile TOutputFile::Create(const std::string& path)
{
    std::string targetPath = LinkedFileOf(path);
    struct stat target = {};
    const bool replaces = ::stat(targetPath.c_str(), &target) == 0;
    if (replaces) {
        if (S_ISDIR(target.st_mode))
            throw SystemFailure(EISDIR, path);
        // Renaming would replace a file the user may not write; refuse as writing to it would.
        if (::access(targetPath.c_str(), W_OK) != 0)
            throw OpenFailure(errno, path);
    }

    for (;;) {
        std::string temporaryPath = TemporaryNameBeside(targetPath);
        // 0666 as for any new file: the umask decides, unless the target's own bits replace it.
        const int descriptor
            = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && (errno == EEXIST || errno == EINTR))
            continue;
        if (descriptor < 0)
            throw OpenFailure(errno, path);
        TOutputFile output(
            descriptor, path, std::move(targetPath), std::move(temporaryPath), replaces);
        if (replaces) {
            // Only root may give a file away; anyone else's replacement becomes their own.
            [[maybe_unused]] const int ownerKept
                = ::fchown(descriptor, target.st_uid, target.st_gid);
            if (::fchmod(descriptor, target.st_mode & 07777) != 0)
                throw SystemFailure(errno, path);
        }
        return output;
    }
}

TOutputFile::TOutputFile(std::intptr_t handle, std::string path, std::string targetPath,
    std::string temporaryPath, bool replaces)
    : Handle(handle)
    , FilePath(std::move(path))
    , TargetPath(std::move(targetPath))
    , TemporaryPath(std::move(temporaryPath))
    , ReplacesExistingFile(replaces)
    , Chunk(std::make_unique_for_overwrite<TTransferChunk>())
{
    RememberUnfinishedOutput(TemporaryPath);
}

TOutputFile::TOutputFile(TOutputFile&& other) noexcept
    : Handle(std::exchange(other.Handle, NoHandle))
    , FilePath(std::move(other.FilePath))
    , TargetPath(std::move(other.TargetPath))
    , TemporaryPath(std::move(other.TemporaryPath))
    , ReplacesExistingFile(other.ReplacesExistingFile)
    , Chunk(std::move(other.Chunk))
    , ChunkFill(other.ChunkFill)
{ }

TOutputFile& TOutputFile::operator=(TOutputFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        Handle = std::exchange(other.Handle, NoHandle);
        FilePath = std::move(other.FilePath);
        TargetPath = std::move(other.TargetPath);
        TemporaryPath = std::move(other.TemporaryPath);
        ReplacesExistingFile = other.ReplacesExistingFile;
        Chunk = std::move(other.Chunk);
        ChunkFill = other.ChunkFill;
    }
    return *this;
}

TOutputFile::~TOutputFile() { Discard(); }

void TOutputFile::Discard() noexcept
{
    if (Handle == NoHandle)
        return;
    ::close(Descriptor(std::exchange(Handle, NoHandle)));
    ::unlink(TemporaryPath.c_str());
    ForgetUnfinishedOutput(TemporaryPath);
}

void TOutputFile::Write(std::span<const unsigned char> bytes)
{
    // A chunk or more goes straight from the caller's bytes to the file, after what is buffered.
    if (bytes.size() >= TransferChunkSize) {
        Flush();
        WriteToFile(bytes);
        return;
    }
    while (!bytes.empty()) {
        const auto count = std::min<std::size_t>(bytes.size(), TransferChunkSize - ChunkFill);
        std::memcpy(Chunk->Bytes + ChunkFill, bytes.data(), count);
        ChunkFill += static_cast<int>(count);
        bytes = bytes.subspan(count);
        if (ChunkFill == TransferChunkSize)
            Flush();
    }
}

void TOutputFile::WriteByte(unsigned char byte)
{
    Chunk->Bytes[ChunkFill++] = byte;
    if (ChunkFill == TransferChunkSize)
        Flush();
}

void TOutputFile::Flush()
{
    WriteToFile(std::span(Chunk->Bytes, ChunkFill));
    ChunkFill = 0;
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
    // Only a replacement needs the data on disk before the rename: after a crash the old file
    // or the new one is there, never neither. A new file has nothing to lose.
    if (ReplacesExistingFile && ::fsync(Descriptor(Handle)) != 0)
        throw SystemFailure(errno, FilePath);
    const bool closed = ::close(Descriptor(std::exchange(Handle, NoHandle))) == 0;
    const bool published = closed && ::rename(TemporaryPath.c_str(), TargetPath.c_str()) == 0;
    const int errorCode = errno;
    if (!published)
        ::unlink(TemporaryPath.c_str());
    ForgetUnfinishedOutput(TemporaryPath);
    if (!published)
        throw SystemFailure(errorCode, FilePath);
}

} // namespace platform
