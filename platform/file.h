// The file operations of a conversion: buffered input files and outputs that appear only when
// complete. Every failure throws platform::TFailure with the user's text and the file's path.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// Small reads and writes go through a chunk of this size, so that they cost no system call each;
// a read or write of a chunk or more moves straight between the caller's bytes and the system.
inline constexpr int TransferChunkSize = 256 * 1024;

// A chunk on a page boundary: the system copies file data into and out of aligned memory
// much faster than into the odd addresses a plain allocation of this size gets.
struct alignas(4096) TTransferChunk
{
    unsigned char Bytes[TransferChunkSize];
};

// From now on, an interrupt (SIGINT, SIGTERM, SIGHUP) removes the temporary file of the output
// being written before it ends the process as the signal would have, so that not even an
// interrupted run leaves a file behind. Signals the process ignores stay ignored.
void RemoveUnfinishedOutputOnInterrupt();

// Whether a regular file of this name exists. A name that cannot be tested counts as absent.
bool RegularFileExists(const std::string& path);

// Whether both names lead, through any symbolic links, to one existing file (the same device
// and file number), however differently they are written. A name that cannot be tested leads
// to no file.
bool SameExistingFile(const std::string& first, const std::string& second);

// An existing file opened for reading only.
class TInputFile
{
public:
    // Fails with "File not found", "Invalid filename" (a folder on the path is missing),
    // "File access denied", "Too many open files" or "I/O error n".
    static TInputFile Open(const std::string& path);

    TInputFile(TInputFile&& other) noexcept;
    TInputFile& operator=(TInputFile&& other) noexcept;
    ~TInputFile();

    const std::string& Path() const noexcept { return FilePath; }

    // The size in bytes; a file beyond the 32-bit signed range fails with "Range check error".
    std::int32_t Size() const;
    // Reads up to buffer.size() bytes and returns how many it read; fewer only at the end.
    int Read(std::span<unsigned char> buffer);
    // Reads one byte; the end of the file fails with "Read beyond end of file".
    unsigned char ReadByte();
    // Closes the file; a failure throws. The destructor closes quietly.
    void Close();

private:
    TInputFile(std::intptr_t handle, std::string path);
    int TakeBuffered(std::span<unsigned char> buffer);
    bool Refill();
    int ReadFromFile(std::span<unsigned char> buffer);

    std::intptr_t Handle;
    std::string FilePath;
    std::unique_ptr<TTransferChunk> Chunk;
    int ChunkBegin = 0;
    int ChunkEnd = 0;
};

// A new content for a path, written beside it under a temporary name and put in its place
// by Commit(); a symbolic link keeps pointing at the file, which gets the new content. Until then
// the path keeps what it held; an output destroyed without Commit() removes its temporary file, so
// a failed run leaves nothing behind.
class TOutputFile
{
public:
    // Fails as TInputFile::Open for the target's folder, and with "File access denied"
    // when the target exists but may not be written.
    static TOutputFile Create(const std::string& path);

    TOutputFile(TOutputFile&& other) noexcept;
    TOutputFile& operator=(TOutputFile&& other) noexcept;
    ~TOutputFile();

    const std::string& Path() const noexcept { return FilePath; }

    // Appends the bytes; a write the system stores only in part fails with "Disk full".
    void Write(std::span<const unsigned char> bytes);
    void WriteByte(unsigned char byte);
    // Writes what is buffered and moves the output into place, replacing the target.
    void Commit();

private:
    TOutputFile(std::intptr_t handle, std::string path, std::string targetPath,
        std::string temporaryPath, bool replaces);
    void Flush();
    void WriteToFile(std::span<const unsigned char> bytes);
    void Discard() noexcept;

    std::intptr_t Handle;
    std::string FilePath;
    std::string TargetPath; // FilePath, or the file it links to
    std::string TemporaryPath;
    bool ReplacesExistingFile;
    std::unique_ptr<TTransferChunk> Chunk;
    int ChunkFill = 0;
};

} // namespace platform
