// The conversion run: one byte rule, output = first input - second input + 127, for both
// directions, over blocks of 10000 bytes padded with carriage returns.
#include "engine/conversion.h"

#include "engine/pcf_format.h"
#include "names/name_text.h"
#include "names/seed_name.h"
#include "platform/code_page.h"
#include "platform/failure.h"
#include "platform/file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace engine {
namespace {

using TBlock = std::array<unsigned char, BlockSize>;

// The seed's blocks, those of the other input (the figure, or the difference file) and those of
// the result, BufferBlocks of each. The inputs are read straight into the first two and the
// output is written straight from the third. They are members of one object so
// that the compiler sees they never overlap and vectorises the combine without checking.
struct TRunBuffers
{
    alignas(4096) TBlock Seed[BufferBlocks];
    alignas(4096) TBlock Partner[BufferBlocks];
    alignas(4096) TBlock Result[BufferBlocks];
};

// The name of the file the system opens for the seed, which is not always the name as typed.
std::string SeedNameOf(const TRunRequest& request)
{
    const std::string seed = platform::PathAsOpened(request.SeedFile);
    return request.SeedName.value_or(names::FileBaseName(seed) + names::FileExtension(seed));
}

// The seed's name as the difference file records it, in the code page asked for; an Encode
// refuses a name that would end the header's line early.
std::string RecordedSeedNameOf(const TRunRequest& request)
{
    std::string recorded = names::RecordedSeedName(
        SeedNameOf(request), request.SeedNameCodePage.value_or(platform::UserAnsiCodePage()));
    if (!request.DecodeMode && recorded.find(static_cast<char>(PcfLineEnd)) != std::string::npos)
        throw platform::TFailure(platform::InvalidFilenameText, request.SeedFile);
    return recorded;
}

int BlocksOf(int size) { return size / BlockSize + (size % BlockSize >= 1 ? 1 : 0); }

// The bytes of the first `count` blocks, in one piece.
std::span<unsigned char> BytesOf(TBlock* blocks, int count)
{
    static_assert(sizeof(TBlock[2]) == 2 * BlockSize, "blocks lie back to back");
    return { blocks->data(), static_cast<std::size_t>(count) * BlockSize };
}

// Reads up to `count` blocks and fills the rest of them with PadByte; returns how many bytes the
// input gave. A read comes up short only at the input's end, so only the last block that holds
// data can be short, and those after it hold padding only.
int ReadPaddedBlocks(TByteSource& input, TBlock* blocks, int count)
{
    const auto bytes = BytesOf(blocks, count);
    const int read = input.Read(bytes);
    std::fill(bytes.begin() + read, bytes.end(), PadByte);
    return read;
}

// How many of the `read` bytes read into a buffer lie in its block `block`.
int BytesInBlock(int read, int block) { return std::clamp(read - block * BlockSize, 0, BlockSize); }

// x - y, or 0 when y is larger. Written with max, not a comparison, so that the compiler keeps the
// bytes in 8-bit lanes (16 to a vector) and needs no wider type.
unsigned char SaturatingSub(unsigned char x, unsigned char y)
{
    return static_cast<unsigned char>(std::max(x, y) - y);
}

// Returns false when a difference falls outside 0..255: a - b + 127 is below 0 exactly when b
// exceeds a by more than 127, and above 255 when a exceeds b by more than 128. The whole block is
// combined, padding included: past both inputs' ends every value is 13 - 13 + 127, always in
// range, and a loop of fixed length without branches is one the compiler vectorises. The excess
// is gathered with max, as with | Clang would widen it to 32 bits.
bool CombineBlock(TRunBuffers& buffers, int block)
{
    const TBlock& first = buffers.Seed[block];
    const TBlock& second = buffers.Partner[block];
    TBlock& output = buffers.Result[block];
    unsigned char outOfRange = 0;
    for (int i = 0; i < BlockSize; ++i) {
        const unsigned char a = first[i];
        const unsigned char b = second[i];
        const unsigned char excess = SaturatingSub(SaturatingSub(b, a), DifferenceBias)
            | SaturatingSub(SaturatingSub(a, b), 255 - DifferenceBias);
        outOfRange = std::max(outOfRange, excess);
        output[i] = static_cast<unsigned char>(a - b + DifferenceBias);
    }
    return outOfRange == 0;
}

// A difference file written by Encode holds every block its header counts, the last one with
// at least one byte. Anything shorter was cut off and would rebuild a wrong figure.
void CheckDifferenceBlock(int count, int block, int runBlocks, const std::string& path)
{
    const bool lastBlock = block == runBlocks;
    if (lastBlock ? count == 0 : count < BlockSize)
        throw platform::TFailure(platform::ReadBeyondEndText, path);
}

struct TRunFiles
{
    const std::string& PartnerPath;
    const std::string& ResultPath;
    std::string_view PartnerRole;
};

TRunFiles FilesOf(const TRunRequest& request)
{
    if (request.DecodeMode)
        return { request.DiffFile, request.NewFile, "difference file" };
    return { request.NewFile, request.DiffFile, "figure" };
}

// Putting the output in place of an input would destroy it, perhaps the user's only copy.
void RefuseReplacingAnInput(const TRunRequest& request, const TRunFiles& files)
{
    const auto refuseReplacing = [&](const std::string& input, std::string_view role) {
        if (platform::SameExistingFile(files.ResultPath, input))
            throw platform::TFailure(
                "Output would replace the " + std::string(role), files.ResultPath);
    };
    refuseReplacing(request.SeedFile, "seed");
    refuseReplacing(files.PartnerPath, files.PartnerRole);
}

} // namespace

void CheckOutput(const TRunRequest& request)
{
    const TRunFiles files = FilesOf(request);
    if (files.ResultPath.empty())
        return;
    RefuseReplacingAnInput(request, files);
    platform::CheckOutputTarget(files.ResultPath, request.ExistingOutput);
}

namespace {

// The blocks of both inputs combined into the result, once the seed is accepted and the run's
// files are open; a Decode whose header was read already is given its block count.
TRunOutcome ConvertBytes(const TRunRequest& request, const std::string& seedName,
    std::optional<int> recordedBlocks, TRunProgress& progress, TRunStreams streams)
{
    const bool decode = request.DecodeMode;
    const TRunFiles files = FilesOf(request);
    const std::string& partnerPath = files.PartnerPath;

    const int sizeA = streams.Seed.Size();
    const int sizeB = streams.Partner.Size();
    const int blocksA = BlocksOf(sizeA);
    const int blocksB = BlocksOf(sizeB);
    int runBlocks = sizeB > sizeA ? blocksB : blocksA;

    if (!decode && request.EncodeMode) {
        // Decode could not read a difference file beyond the 32-bit range.
        if (std::max<std::int64_t>(sizeA, sizeB) + PcfHeaderLength(seedName) > INT32_MAX)
            throw platform::TFailure(platform::RangeCheckErrorText, files.ResultPath);
        // The header counts the figure's blocks only; when the seed is longer, the data
        // section still covers all of the seed's blocks.
        WritePcfHeader(streams.Result, blocksB, seedName);
    }
    if (decode && recordedBlocks) {
        runBlocks = *recordedBlocks;
    } else if (decode) {
        const auto header = ReadPcfHeader(streams.Partner);
        if (!header)
            return TRunOutcome::NotADifferenceFile;
        runBlocks = header->BlockCount;
    }

    // The blocks are read a buffer at a time, then checked and combined one by one, in order: of
    // a cut difference file and a range error the earlier block's is reported, and within one
    // block the cut file.
    const auto buffers = std::make_unique_for_overwrite<TRunBuffers>();
    for (int first = 1; first <= runBlocks; first += BufferBlocks) {
        const int blocks = std::min(BufferBlocks, runBlocks - first + 1);
        const int countA = ReadPaddedBlocks(streams.Seed, buffers->Seed, blocks);
        const int countB = ReadPaddedBlocks(streams.Partner, buffers->Partner, blocks);
        int length = 0;
        for (int i = 0; i < blocks; ++i) {
            const int k = first + i;
            const int nA = BytesInBlock(countA, i);
            const int nB = BytesInBlock(countB, i);
            if (decode)
                CheckDifferenceBlock(nB, k, runBlocks, partnerPath);
            if (!CombineBlock(*buffers, i))
                throw platform::TFailure(platform::RangeCheckErrorText, partnerPath);
            length += std::max(nA, nB);
            progress.ShowProgress(true);
            progress.SetProgress(k * 100 / runBlocks);
        }
        streams.Result.Write(BytesOf(buffers->Result, blocks).first(length));
    }

    progress.ShowProgress(false);
    progress.WritingToDisk();
    streams.Seed.Close();
    streams.Partner.Close();
    streams.Result.Commit();
    return TRunOutcome::Completed;
}

// The run of both directions; a Decode given its difference file already open reads it there.
TRunOutcome Convert(const TRunRequest& request, std::optional<TDifferenceFile> opened,
    TRunProgress& progress, TOpenFiles open)
{
    const bool decode = request.DecodeMode;
    const std::string& recordedSeedName = opened ? opened->Header.SeedName : request.Originalseed;

    if (decode && !names::SeedNameMatches(SeedNameOf(request), recordedSeedName))
        return TRunOutcome::WrongSeed;

    progress.ConversionBegins();
    const std::string seedName = RecordedSeedNameOf(request);

    const TRunFiles files = FilesOf(request);
    const std::string& partnerPath = files.PartnerPath;
    auto seedInput
        = open.Seed ? std::move(*open.Seed) : platform::TInputFile::Open(request.SeedFile);
    auto partnerInput = opened ? std::move(opened->Input)
        : open.Partner         ? std::move(*open.Partner)
                               : platform::TInputFile::Open(partnerPath);
    // Create checks the target as CheckOutput does.
    if (!open.Result)
        RefuseReplacingAnInput(request, files);
    auto resultOutput = open.Result
        ? std::move(*open.Result)
        : platform::TOutputFile::Create(files.ResultPath, request.ExistingOutput);

    TFileSource seed(seedInput);
    TFileSource partner(partnerInput);
    TFileSink result(resultOutput);
    std::optional<int> recordedBlocks;
    if (opened)
        recordedBlocks = opened->Header.BlockCount;
    return ConvertBytes(request, seedName, recordedBlocks, progress, { seed, partner, result });
}

} // namespace

TRunOutcome RunConversion(const TRunRequest& request, TRunProgress& progress, TOpenFiles open)
{
    return Convert(request, std::nullopt, progress, std::move(open));
}

TRunOutcome RunDecode(
    const TRunRequest& request, TDifferenceFile difference, TRunProgress& progress, TOpenFiles open)
{
    return Convert(request, std::move(difference), progress, std::move(open));
}

TRunOutcome RunStreamConversion(
    const TRunRequest& request, TRunProgress& progress, TRunStreams streams)
{
    std::optional<int> recordedBlocks;
    if (request.DecodeMode) {
        const auto header = ReadPcfHeader(streams.Partner);
        if (!header)
            return TRunOutcome::NotADifferenceFile;
        if (!names::SeedNameMatches(SeedNameOf(request), header->SeedName))
            return TRunOutcome::WrongSeed;
        recordedBlocks = header->BlockCount;
    }
    progress.ConversionBegins();
    const std::string seedName = RecordedSeedNameOf(request);
    return ConvertBytes(request, seedName, recordedBlocks, progress, streams);
}

} // namespace engine
