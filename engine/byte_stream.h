// The bytes a conversion reads and writes, whatever holds them: the file layer's files on the
// desktop, or files a browser hands over. Each failure throws platform::TFailure, as the file
// layer's do.
#pragma once

#include "platform/file.h"

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// An input read from its start to its end, of a size known before the first read.
class TByteSource
{
public:
    virtual ~TByteSource() = default;
    // The size in bytes; one beyond the 32-bit signed range fails with "Range check error".
    virtual std::int32_t Size() const = 0;
    // Reads up to buffer.size() bytes and returns how many it read: fewer only at Size().
    virtual int Read(std::span<unsigned char> buffer) = 0;
    // One byte; the end of the input fails with "Read beyond end of file".
    virtual unsigned char ReadByte() = 0;
    // The input is read; one that changed meanwhile fails.
    virtual void Close() = 0;
};

// An output that appears, complete, only when committed.
class TByteSink
{
public:
    virtual ~TByteSink() = default;
    // What failures of the output name.
    virtual const std::string& Name() const = 0;
    virtual void Write(std::span<const unsigned char> bytes) = 0;
    virtual void Commit() = 0;
};

// The file layer's input file as a source; the file stays the caller's.
class TFileSource final : public TByteSource
{
public:
    explicit TFileSource(platform::TInputFile& file) noexcept
        : File(file)
    { }
    std::int32_t Size() const override { return File.Size(); }
    int Read(std::span<unsigned char> buffer) override { return File.Read(buffer); }
    unsigned char ReadByte() override { return File.ReadByte(); }
    void Close() override { File.Close(); }

private:
    platform::TInputFile& File;
};

// The file layer's output file as a sink; the file stays the caller's.
class TFileSink final : public TByteSink
{
public:
    explicit TFileSink(platform::TOutputFile& file) noexcept
        : File(file)
    { }
    const std::string& Name() const override { return File.Path(); }
    void Write(std::span<const unsigned char> bytes) override { File.Write(bytes); }
    void Commit() override { File.Commit(); }

private:
    platform::TOutputFile& File;
};

} // namespace engine
