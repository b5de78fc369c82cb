// Fuzz target: any bytes as a difference file, through the header reader and a whole Decode
// against a small seed. Failures the user is shown are fine; anything else is a fault.
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

class TSilentRunView : public engine::TRunView
{
public:
    void Notice(std::string_view) override { }
    platform::TPromptAnswer OverwritePrompt(std::string_view) override
    {
        return platform::TPromptAnswer::Cancel;
    }
    void AlertBeep() override { }
    void HideArrows() override { }
    void DisableConvert() override { }
    void ShowProgress(bool) override { }
    void SetProgress(int percent) override
    {
        if (percent < 0 || percent > 100)
            std::abort();
    }
};

// One folder for the whole fuzzing process, removed when it ends, with a seed of a block and a
// half.
const std::filesystem::path& Folder()
{
    static const TTempDir folder;
    static const std::filesystem::path path = [] {
        std::string seed(15000, 'v');
        for (std::size_t i = 0; i < seed.size(); ++i)
            seed[i] = static_cast<char>(' ' + i * 7 % 95);
        folder.Write("seed.obj", seed);
        return std::filesystem::path(folder.Path(""));
    }();
    return path;
}

void Write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path difference = Folder() / "figure.pcf";
    const std::filesystem::path figure = Folder() / "figure.obj";
    Write(difference, data, size);
    std::filesystem::remove(figure);

    std::optional<engine::TPcfHeader> header;
    try {
        auto input = platform::TInputFile::Open(difference.string());
        header = engine::ReadPcfHeader(input);
    } catch (const platform::TFailure&) { }
    if (header && header->SeedName.size() > engine::MaxSeedNameLength)
        std::abort();

    engine::TRunRequest request;
    request.DecodeMode = true;
    request.SeedFile = (Folder() / "seed.obj").string();
    request.DiffFile = difference.string();
    request.NewFile = figure.string();
    request.Originalseed = "seed.obj";
    TSilentRunView view;
    try {
        engine::RunConversion(request, view);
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
