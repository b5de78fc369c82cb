// Fuzz target: any bytes as a difference file, through the header reader and a whole Decode
// against a small seed. Failures the user is shown are fine; anything else is a fault.
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

class TCheckedProgress : public engine::TRunProgress
{
public:
    void ShowProgress(bool) override { }
    void SetProgress(int percent) override
    {
        if (percent < 0 || percent > 100)
            std::abort();
    }
};

// One folder for the whole fuzzing process, removed when it ends, with a seed of a block and a
// half.
const TTempDir& Folder()
{
    static const TTempDir folder;
    [[maybe_unused]] static const std::string seed = [] {
        std::string seed(15000, 'v');
        for (std::size_t i = 0; i < seed.size(); ++i)
            seed[i] = static_cast<char>(' ' + i * 7 % 95);
        return folder.Write("seed.obj", seed);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string difference
        = Folder().Write("figure.pcf", { reinterpret_cast<const char*>(data), size });
    const std::string figure = Folder().Path("figure.obj");
    std::filesystem::remove(figure);

    std::optional<engine::TPcfHeader> header;
    try {
        auto input = platform::TInputFile::Open(difference);
        header = engine::ReadPcfHeader(input);
    } catch (const platform::TFailure&) { }
    if (header && header->SeedName.size() > engine::MaxSeedNameLength)
        std::abort();

    engine::TRunRequest request;
    request.DecodeMode = true;
    request.SeedFile = Folder().Path("seed.obj");
    request.DiffFile = difference;
    request.NewFile = figure;
    request.Originalseed = "seed.obj";
    TCheckedProgress progress;
    try {
        engine::RunConversion(request, progress);
    } catch (const platform::TFailure&) {
        // A failed run leaves no figure behind.
        if (std::filesystem::exists(figure))
            std::abort();
        return 0;
    }
    // A rebuilt figure never goes past the blocks its header counts.
    if (header && std::filesystem::exists(figure)
        && std::filesystem::file_size(figure)
            > static_cast<std::uintmax_t>(header->BlockCount) * engine::BlockSize)
        std::abort();
    return 0;
}
