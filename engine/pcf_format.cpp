// The PCF header writer and reader.
#include "engine/pcf_format.h"

#include "platform/failure.h"

#include <vector>

namespace engine {
namespace {

// Decode cannot read a file beyond the 32-bit range: its size fails with "Range check error".
void RefuseUnreadableSize(const platform::TInputFile& difference)
{
    static_cast<void>(difference.Size());
}

} // namespace

void WritePcfHeader(TByteSink& output, int blockCount, std::string_view seedName)
{
    if (blockCount < 0 || blockCount / 1000 > 255)
        throw platform::TFailure(platform::RangeCheckErrorText, output.Name());

    std::vector<unsigned char> header;
    header.reserve(PcfHeaderLength(seedName));
    header.insert(header.end(), PcfSignature.begin(), PcfSignature.end());
    // Raw values, not digits: only the thousands may exceed 9.
    header.push_back(static_cast<unsigned char>(blockCount / 1000));
    header.push_back(static_cast<unsigned char>(blockCount / 100 % 10));
    header.push_back(static_cast<unsigned char>(blockCount / 10 % 10));
    header.push_back(static_cast<unsigned char>(blockCount % 10));
    header.insert(header.end(), PcfDescription.begin(), PcfDescription.end());
    header.push_back(PcfLineEnd);
    header.insert(header.end(), seedName.begin(), seedName.end());
    header.push_back(PcfLineEnd);
    header.push_back(PcfEndMark);
    output.Write(header);
}

void WritePcfHeader(platform::TOutputFile& output, int blockCount, std::string_view seedName)
{
    TFileSink sink(output);
    WritePcfHeader(sink, blockCount, seedName);
}

std::optional<TPcfHeader> ReadPcfHeader(
    platform::TInputFile& input, const std::function<void(const std::string&)>& seedNameRead)
{
    TFileSource source(input);
    return ReadPcfHeader(source, seedNameRead);
}

std::optional<TPcfHeader> ReadPcfHeader(
    TByteSource& input, const std::function<void(const std::string&)>& seedNameRead)
{
    // All six signature bytes are read even after a mismatch, so a short file fails the same
    // way whatever its first bytes are.
    bool signatureMatches = true;
    for (const char expected : PcfSignature)
        signatureMatches &= input.ReadByte() == static_cast<unsigned char>(expected);
    if (!signatureMatches)
        return std::nullopt;

    TPcfHeader header;
    // The count is read as exactly four bytes before any line end is looked for: its first byte
    // may itself be 13.
    for (const int weight : { 1000, 100, 10, 1 })
        header.BlockCount += input.ReadByte() * weight;

    while (input.ReadByte() != PcfLineEnd) { }
    for (unsigned char c; (c = input.ReadByte()) != PcfLineEnd;) {
        if (header.SeedName.size() == MaxSeedNameLength)
            return std::nullopt;
        header.SeedName += static_cast<char>(c);
    }
    if (seedNameRead)
        seedNameRead(header.SeedName);
    input.ReadByte(); // the end mark, whatever its value
    return header;
}

std::optional<TDifferenceFile> OpenDifferenceFile(
    const std::string& path, const std::function<void(const std::string&)>& seedNameRead)
{
    return ReadDifferenceFile(platform::TInputFile::Open(path), seedNameRead);
}

std::optional<TDifferenceFile> ReadDifferenceFile(
    platform::TInputFile input, const std::function<void(const std::string&)>& seedNameRead)
{
    RefuseUnreadableSize(input);
    auto header = ReadPcfHeader(input, seedNameRead);
    if (!header)
        return std::nullopt;
    return TDifferenceFile{ std::move(input), std::move(*header) };
}

} // namespace engine
