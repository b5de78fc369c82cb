// What the file layer does the same way on every system: the size measured at open, and reads
// and writes through a chunk, or straight between the caller's bytes and the file when they fill
// one. Each system's file code opens, reads, writes and closes.
#include "platform/file.h"
#include "platform/failure.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace platform {

TInputFile::TInputFile(std::intptr_t handle, std::string path, std::int64_t sizeAtOpen,
    TFileStamp stampAtOpen, std::intptr_t writeNotices)
    : Handle(handle)
    , FilePath(std::move(path))
    , SizeAtOpen(sizeAtOpen)
    , StampAtOpen(stampAtOpen)
    , WriteNotices(writeNotices)
    , Unread(sizeAtOpen)
    , Chunk(std::make_unique_for_overwrite<TTransferChunk>())
{ }

TInputFile::~TInputFile() { CloseQuietly(); }

std::int32_t TInputFile::Size() const
{
    if (SizeAtOpen > INT32_MAX)
        throw TFailure(RangeCheckErrorText, FilePath);
    return static_cast<std::int32_t>(SizeAtOpen);
}

// Hands out what the chunk still holds.
int TInputFile::TakeBuffered(std::span<unsigned char> buffer)
{
    const auto count = std::min<std::size_t>(buffer.size(), ChunkEnd - ChunkBegin);
    std::memcpy(buffer.data(), Chunk->Bytes + ChunkBegin, count);
    ChunkBegin += static_cast<int>(count);
    return static_cast<int>(count);
}

// One read, never past the size measured at open; 0 only at that size.
int TInputFile::ReadUpToSizeAtOpen(std::span<unsigned char> buffer)
{
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(Unread, buffer.size()));
    if (wanted == 0)
        return 0;
    const int count = ReadFromFile(buffer.first(wanted));
    // The file shrank while it was read: what follows would be taken for padding.
    if (count == 0)
        throw TFailure(ReadBeyondEndText, FilePath);
    Unread -= count;
    return count;
}

bool TInputFile::Refill()
{
    ChunkBegin = 0;
    ChunkEnd = ReadUpToSizeAtOpen(std::span(Chunk->Bytes));
    return ChunkEnd > 0;
}

int TInputFile::Read(std::span<unsigned char> buffer)
{
    int done = TakeBuffered(buffer);
    while (done < static_cast<int>(buffer.size())) {
        const auto rest = buffer.subspan(done);
        int count;
        if (rest.size() >= TransferChunkSize)
            count = ReadUpToSizeAtOpen(rest); // straight into the caller's bytes, no copy between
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

TOutputFile::TOutputFile(std::intptr_t handle, std::string path, std::string targetPath,
    std::string temporaryPath, TExistingTarget existing, bool replaces,
    std::unique_ptr<TSystemState, TSystemStateDeleter> system)
    : Handle(handle)
    , FilePath(std::move(path))
    , TargetPath(std::move(targetPath))
    , TemporaryPath(std::move(temporaryPath))
    , Existing(existing)
    , ReplacesExistingFile(replaces)
    , System(std::move(system))
    , Chunk(std::make_unique_for_overwrite<TTransferChunk>())
{ }

TOutputFile::~TOutputFile() { Discard(); }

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

} // namespace platform
