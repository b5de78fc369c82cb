// The file operations of a conversion: buffered input files and outputs that appear only when
// complete. Every failure throws platform::TFailure with the user's text and the file's path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace platform {

// The handle of a file object that holds no open file: moved from, or closed.
inline constexpr std::intptr_t NoHandle = -1;

// The system's handle of a file, held by one file object: a move takes it along and leaves
// NoHandle behind, so that the file objects move member by member. Each closes its own handle,
// the way its kind of file is closed.
class TOwnedHandle
{
public:
    explicit TOwnedHandle(std::intptr_t handle) noexcept
        : Handle(handle)
    { }
    TOwnedHandle(TOwnedHandle&& other) noexcept
        : Handle(std::exchange(other.Handle, NoHandle))
    { }
    // Assigning would drop a handle that is still open.
    TOwnedHandle& operator=(TOwnedHandle&&) = delete;

    std::intptr_t Get() const noexcept { return Handle; }
    bool IsOpen() const noexcept { return Handle != NoHandle; }
    // The handle, for the caller to close; the object holds none after.
    std::intptr_t Release() noexcept { return std::exchange(Handle, NoHandle); }

private:
    std::intptr_t Handle;
};

// Small reads and writes go through a chunk of this size, so that they cost no system call each;
// a read or write of a chunk or more moves straight between the caller's bytes and the system.
inline constexpr int TransferChunkSize = 256 * 1024;

// A chunk on a page boundary: the system copies file data into and out of aligned memory
// much faster than into the odd addresses a plain allocation of this size gets.
struct alignas(4096) TTransferChunk
{
    unsigned char Bytes[TransferChunkSize];
};

// What becomes of a signal that comes while an output is put in place and its name synced, a
// step it waits for.
enum class TInterruptDuringCommit {
    // It ends the process only when the next output is begun: a program that reports how its run
    // ended (kelpo-cli, by its exit status) reports the finished output as finished.
    EndsAtNextOutput,
    // It ends the process at once after the step, as a window that reports to no one should end.
    EndsOnceCommitted,
};

// From now on, every signal that would end the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGALRM, SIGXCPU, ...) first removes any named temporary file of the output being written, then
// ends the process as it would have, so that not even an interrupted run leaves a file behind;
// signals the process ignores or handles itself stay as they are. One that comes while an output
// is put in place waits for that step, and then does as duringCommit says (on Windows, a console
// interrupt always ends the process once the step is done). A write beyond the process's
// file-size limit then fails as a write instead of ending the process. A process writes one
// output at a time: of two begun together, only the later one's names are known to the handler.
void RemoveUnfinishedOutputOnInterrupt(
    TInterruptDuringCommit duringCommit = TInterruptDuringCommit::EndsAtNextOutput);

// Whether a regular file of this name exists. A name that cannot be tested counts as absent.
bool RegularFileExists(const std::string& path);

// Which file a name leads to and what it holds, as far as the system tells without reading it:
// another program that saves the file anew or puts another file in its place changes it.
struct TFileState
{
    std::uint64_t Volume = 0;
    std::uint64_t File = 0; // the file's number on its volume
    std::int64_t Size = 0;
    // When it was last written and last changed in any way, in the system's own units: a file
    // saved anew with its times set back still has another change time.
    std::int64_t Modified = 0;
    std::int64_t Changed = 0;
    bool operator==(const TFileState&) const = default;
};

// The state of the regular file the name leads to through any symbolic links; nothing when it
// leads to none or cannot be tested.
std::optional<TFileState> RegularFileState(const std::string& path);

// Whether both names lead, through any symbolic links, to one existing file, however differently
// they are written: the same device and file number or, on a file system that numbers each
// spelling of a name apart (exFAT or FAT through FUSE), the same folder entry spelt in another
// case. A name that cannot be tested leads to no file.
bool SameExistingFile(const std::string& first, const std::string& second);

// The path as the system opens it, and so the name its file goes by: on Windows without the dots
// and spaces at the end of its last name, which Win32 drops ("Robot.obj. " opens Robot.obj),
// unless the path begins with "\\?\", which Windows takes literally; elsewhere as it is.
std::string PathAsOpened(const std::string& path);

// The names failures give the standard streams by.
inline constexpr const char* StandardInputName = "standard input";
inline constexpr const char* StandardOutputName = "standard output";

// When a file was last written, when it was last changed in any way (its content or its times,
// which a program may set back, as `cp -p` does; a program cannot set the change time), in the
// system's own units, and how many names lead to it.
struct TFileStamp
{
    std::int64_t Modified = 0;
    std::int64_t Changed = 0;
    std::int64_t Links = 0;

    // Whether the content may have changed from the earlier stamp's. A name taken away or added
    // changes the change time too: the file saved anew under its name by another, which the open
    // file is not, leaves the open one's content as it was.
    bool ContentMayDifferFrom(const TFileStamp& earlier) const
    {
        return Modified != earlier.Modified
            || (Changed != earlier.Changed && Links == earlier.Links);
    }
};

// An existing regular file opened for reading only, as long as it was when opened: a file that
// grows meanwhile is read up to that length, one that shrinks fails when its end comes early, and
// one that changed while it was open fails when it is closed: its size, its stamp, data beyond the
// size it had at open (which a file that reports no size may hold), or, where the system tells
// of them, a write to it.
class TInputFile
{
public:
    // Fails with "File not found", "Invalid filename" (a folder on the path is missing, the name
    // is too long, or links lead round in a loop), "File access denied" (also for a folder, a
    // device, a pipe or a socket, which are not even opened), "Too many open files" or
    // "I/O error n".
    static TInputFile Open(const std::string& path);
    // Standard input, named StandardInputName in failures: a regular file it is redirected from,
    // read from its start, as that file; anything else (a pipe, a terminal) is read to its end at
    // once into a file without a name, which the system removes once closed, and then read from
    // there, so that it has a size as a file has. Fails as a read or write does.
    static TInputFile OpenStandardInput();

    TInputFile(TInputFile&&) noexcept = default;
    ~TInputFile();

    const std::string& Path() const noexcept { return FilePath; }

    // The size in bytes when the file was opened; a file beyond the 32-bit signed range fails
    // with "Range check error".
    std::int32_t Size() const;
    // Reads up to buffer.size() bytes and returns how many it read; fewer only at the size
    // measured at open. A file that ends before it fails with "Read beyond end of file".
    int Read(std::span<unsigned char> buffer);
    // Reads one byte; the end of the file fails with "Read beyond end of file".
    unsigned char ReadByte();
    // Closes the file; a failure throws, and so does a file whose size or modification time is
    // no longer what it was at open ("File changed while it was read"): what was read of it may
    // belong to neither version. The destructor closes quietly.
    void Close();

private:
    TInputFile(std::intptr_t handle, std::string path, std::int64_t sizeAtOpen,
        TFileStamp stampAtOpen, std::intptr_t writeNotices = NoHandle);
    int TakeBuffered(std::span<unsigned char> buffer);
    int ReadUpToSizeAtOpen(std::span<unsigned char> buffer);
    bool Refill();
    int ReadFromFile(std::span<unsigned char> buffer); // the system's read
    void CloseQuietly() noexcept;

    TOwnedHandle Handle;
    std::string FilePath;
    std::int64_t SizeAtOpen;
    TFileStamp StampAtOpen;
    // Where the system tells of writes to the file, or NoHandle.
    TOwnedHandle WriteNotices;
    std::int64_t Unread; // bytes up to SizeAtOpen not yet taken from the file
    std::unique_ptr<TTransferChunk> Chunk;
    int ChunkBegin = 0;
    int ChunkEnd = 0;
};

// Whether an output may replace a file that exists at its path.
enum class TExistingTarget { Replace, Keep };

// Fails as TOutputFile::Create would, without creating anything, so that a target that can never
// be written is refused before a run reads a byte.
void CheckOutputTarget(const std::string& path, TExistingTarget existing);

// A new content for a path, written beside it as a file without a name and linked in by
// Commit() (where the file system cannot hold unnamed files or link them, under a temporary name
// `.kelpo-...`, renamed); a symbolic link to a regular file keeps pointing at it, and the file
// gets the new content. Until then the path keeps what it held; an output destroyed without
// Commit() leaves nothing, and a process killed meanwhile leaves nothing either. A replacement
// is readable by its owner alone while it is written, and takes over the replaced file's mode,
// group and extended attributes (its access list among them) as far as the file system keeps them.
class TOutputFile
{
public:
    // Fails as TInputFile::Open for the target's folder; with "File access denied" when the
    // target is not a regular file or may not be written; with "Invalid filename" when its name
    // is too long or it is a symbolic link that leads to nothing; with "File already exists"
    // when it exists and may not be replaced.
    static TOutputFile Create(
        const std::string& path, TExistingTarget existing = TExistingTarget::Replace);
    // Standard output, named StandardOutputName in failures. A stream has nothing to replace and
    // nothing to take back: what is written goes out as it is written, and Commit() writes the
    // rest and, where standard output is a regular file, returns once it is on the disk.
    static TOutputFile StandardOutput();

    TOutputFile(TOutputFile&&) noexcept = default;
    ~TOutputFile();

    const std::string& Path() const noexcept { return FilePath; }

    // Appends the bytes; a write the system stores only in part fails with "Disk full".
    void Write(std::span<const unsigned char> bytes);
    void WriteByte(unsigned char byte);
    // Writes what is buffered, puts the output in place and returns once the output and its
    // name are on the disk. Without leave to replace, a file that appeared at the path meanwhile
    // fails with "File already exists" and is kept; with it, a node that is no file (a pipe, a
    // socket) fails with "File access denied" and is kept. A failure leaves the path as it was,
    // except one that says the output is in place (its name could not be synced).
    void Commit();

    // What each system keeps of an output besides its handle.
    struct TSystemState;
    struct TSystemStateDeleter
    {
        void operator()(TSystemState* state) const noexcept;
    };

private:
    TOutputFile(std::intptr_t handle, std::string path, std::string targetPath,
        std::string temporaryPath, TExistingTarget existing, bool replaces,
        std::unique_ptr<TSystemState, TSystemStateDeleter> system = nullptr);
    void CommitStream(); // the system's Commit() of standard output
    void Flush();
    void WriteToFile(std::span<const unsigned char> bytes); // the system's write
    void Discard() noexcept;

    TOwnedHandle Handle;
    std::string FilePath;
    std::string TargetPath; // FilePath, or the file it links to
    // Empty for a file without a name; on POSIX systems the name in the target's folder, on
    // Windows the whole path.
    std::string TemporaryPath;
    TExistingTarget Existing;
    bool ReplacesExistingFile;
    // Standard output rather than a file put in place.
    bool IsStream = false;
    std::unique_ptr<TSystemState, TSystemStateDeleter> System;
    std::unique_ptr<TTransferChunk> Chunk;
    int ChunkFill = 0;
};

} // namespace platform
