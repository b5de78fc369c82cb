// The conversion run: one byte rule, output = first input - second input + 127, for both
// directions, over blocks of 10000 bytes padded with carriage returns.
#include "engine/conversion.h"

#include "engine/pcf_format.h"
#include "names/name_text.h"
#include "names/seed_name.h"
#include "platform/failure.h"
#include "platform/file.h"

#include <array>
#include <cstring>

namespace engine {
namespace {

using TBlock = std::array<unsigned char, BlockSize>;

std::string SeedNameOf(const std::string& seedPath)
{
    return names::FileBaseName(seedPath) + names::FileExtension(seedPath);
}

int BlocksOf(int size) { return size / BlockSize + (size % BlockSize >= 1 ? 1 : 0); }

int ReadPaddedBlock(platform::TInputFile& input, TBlock& block)
{
    const int count = input.Read(block);
    std::memset(block.data() + count, PadByte, BlockSize - count);
    return count;
}

// Returns false when a difference falls outside 0..255. The whole block is combined, padding
// included: past both inputs' ends every value is 13 - 13 + 127, always in range, and a loop of
// fixed length without branches is one the compiler vectorises.
bool CombineBlock(const TBlock& first, const TBlock& second, TBlock& output)
{
    unsigned char outOfRange = 0;
    for (int i = 0; i < BlockSize; ++i) {
        const int value = first[i] - second[i] + DifferenceBias;
        outOfRange |= static_cast<unsigned char>(static_cast<unsigned>(value) > 0xFFu);
        output[i] = static_cast<unsigned char>(value);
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

} // namespace

void CheckOutput(const TRunRequest& request)
{
    const TRunFiles files = FilesOf(request);
    // Putting the output in place of an input would destroy it, perhaps the user's only copy.
    const auto refuseReplacing = [&](const std::string& input, std::string_view role) {
        if (platform::SameExistingFile(files.ResultPath, input))
            throw platform::TFailure(
                "Output would replace the " + std::string(role), files.ResultPath);
    };
    refuseReplacing(request.SeedFile, "seed");
    refuseReplacing(files.PartnerPath, files.PartnerRole);
    platform::CheckOutputTarget(files.ResultPath, request.ExistingOutput);
}

void RunConversion(const TRunRequest& request, TRunView& view)
{
    const bool decode = request.DecodeMode;

    if (decode && !names::SeedNameMatches(SeedNameOf(request.SeedFile), request.Originalseed)) {
        view.DisableConvert();
        view.AlertBeep();
        view.Notice(WrongSeedFileText);
        return;
    }

    view.HideArrows();
    const std::string seedName = names::RecordedSeedName(SeedNameOf(request.SeedFile));
    if (!decode && seedName.find(static_cast<char>(PcfLineEnd)) != std::string::npos)
        throw platform::TFailure(platform::InvalidFilenameText, request.SeedFile);

    const TRunFiles files = FilesOf(request);
    const std::string& partnerPath = files.PartnerPath;
    auto seedInput = platform::TInputFile::Open(request.SeedFile);
    auto partnerInput = platform::TInputFile::Open(partnerPath);
    CheckOutput(request);
    auto resultOutput = platform::TOutputFile::Create(files.ResultPath, request.ExistingOutput);

    const int sizeA = seedInput.Size();
    const int sizeB = partnerInput.Size();
    const int blocksA = BlocksOf(sizeA);
    const int blocksB = BlocksOf(sizeB);
    int runBlocks = sizeB > sizeA ? blocksB : blocksA;

    if (!decode && request.EncodeMode) {
        // The header counts the figure's blocks only; when the seed is longer, the data
        // section still covers all of the seed's blocks.
        WritePcfHeader(resultOutput, blocksB, seedName);
    }
    if (decode) {
        const auto header = ReadPcfHeader(partnerInput);
        if (!header) {
            view.AlertBeep();
            view.Notice(InvalidPcfFormatText);
            return;
        }
        runBlocks = header->BlockCount;
    }

    TBlock blockA;
    TBlock blockB;
    TBlock blockO;
    for (int k = 1; k <= runBlocks; ++k) {
        const int countA = ReadPaddedBlock(seedInput, blockA);
        const int countB = ReadPaddedBlock(partnerInput, blockB);
        if (decode)
            CheckDifferenceBlock(countB, k, runBlocks, partnerPath);
        const int length = countA >= countB ? countA : countB;
        if (!CombineBlock(blockA, blockB, blockO))
            throw platform::TFailure(platform::RangeCheckErrorText, partnerPath);
        resultOutput.Write(std::span(blockO.data(), length));
        view.ShowProgress(true);
        view.SetProgress(k * 100 / runBlocks);
    }

    view.ShowProgress(false);
    seedInput.Close();
    partnerInput.Close();
    resultOutput.Commit();
    view.AlertBeep();
    view.Notice(ConversionCompleteText);
}

} // namespace engine
