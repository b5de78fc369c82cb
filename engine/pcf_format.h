// The PCF difference file's header: signature, block count, description and seed name.
#pragma once

#include "engine/byte_stream.h"
#include "platform/file.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view PcfSignature = "PCF1.0";
inline constexpr std::string_view PcfDescription = "PCF file created by Quillmesh Kelpo from Wog.";
inline constexpr unsigned char PcfLineEnd = 13;
inline constexpr unsigned char PcfEndMark = 26;

inline constexpr const char* InvalidPcfFormatText = "Invalid PCF Format";

// No file system holds a name this long: a name line that goes on past it is no PCF header, and
// reading it whole would take memory without bound.
inline constexpr std::size_t MaxSeedNameLength = 4096;

struct TPcfHeader
{
    int BlockCount = 0;
    std::string SeedName; // the recorded bytes; names/seed_name.h reads and matches them
};

// The header's length in bytes for a seed name: where the difference data begins.
constexpr int PcfHeaderLength(std::string_view seedName)
{
    return static_cast<int>(
        PcfSignature.size() + 4 + PcfDescription.size() + 1 + seedName.size() + 2);
}

// Appends the header. A block count whose thousands do not fit a byte fails with
// "Range check error".
void WritePcfHeader(TByteSink& output, int blockCount, std::string_view seedName);
void WritePcfHeader(platform::TOutputFile& output, int blockCount, std::string_view seedName);

// Reads the header from the start of the input and leaves the input at the first data byte;
// an invalid signature, or a seed name longer than MaxSeedNameLength, gives no header.
// seedNameRead, when given, receives the seed name as soon as its line is read, before the end
// mark. Any read past the end of the file fails with "Read beyond end of file", also before a
// verdict on the signature.
std::optional<TPcfHeader> ReadPcfHeader(
    TByteSource& input, const std::function<void(const std::string&)>& seedNameRead = {});
std::optional<TPcfHeader> ReadPcfHeader(
    platform::TInputFile& input, const std::function<void(const std::string&)>& seedNameRead = {});

// A difference file open at its first data byte, with the header read from it: what it records
// and the data decoded come from one and the same file, whatever replaces it on the disk meanwhile.
struct TDifferenceFile
{
    platform::TInputFile Input;
    TPcfHeader Header;
};

// Opens a difference file and reads its header, or gives nothing for a file that is no difference
// file ("Invalid PCF Format"). A file beyond the 32-bit range fails with "Range check error"
// before its signature is judged; reads fail, and seedNameRead receives the name, as
// ReadPcfHeader's.
std::optional<TDifferenceFile> OpenDifferenceFile(
    const std::string& path, const std::function<void(const std::string&)>& seedNameRead = {});
// The same for a file already open, read from its start: standard input, for instance.
std::optional<TDifferenceFile> ReadDifferenceFile(
    platform::TInputFile input, const std::function<void(const std::string&)>& seedNameRead = {});

} // namespace engine
