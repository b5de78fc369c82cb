// Runs the engine for the benchmarks, with a run view that does nothing.
//
//     engine_bench encode SEED FIGURE OUT.pcf     one Encode
//     engine_bench decode SEED DIFF.pcf OUT       one Decode (the seed's name is the one checked)
//     engine_bench SEED FIGURE OUTDIR             Encode to OUTDIR/figure.pcf, then Decode it to
//                                                 OUTDIR/rebuilt.obj
//
// Exit status: 0 when every run ended with "Conversion Complete", 1 when a run failed or sent
// any other notice, 2 on a usage error. An overwrite prompt is answered Yes.
#include "engine/conversion.h"
#include "platform/failure.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

class TQuietProgress : public engine::TRunProgress
{
public:
    void ShowProgress(bool) override { }
    void SetProgress(int) override { }
};

bool Run(const engine::TRunRequest& request)
{
    TQuietProgress progress;
    engine::TRunOutcome outcome;
    try {
        outcome = engine::RunConversion(request, progress);
    } catch (const platform::TFailure& failure) {
        std::fprintf(stderr, "engine_bench: %s%s%s\n", failure.what(),
            failure.Path().empty() ? "" : ": ", failure.Path().c_str());
        return false;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "engine_bench: %s\n", error.what());
        return false;
    }
    if (outcome != engine::TRunOutcome::Completed)
        std::fprintf(stderr, "engine_bench: the run did not complete: %s\n",
            outcome == engine::TRunOutcome::WrongSeed ? engine::WrongSeedFileText
                                                      : engine::InvalidPcfFormatText);
    return outcome == engine::TRunOutcome::Completed;
}

engine::TRunRequest EncodeRequest(std::string seed, std::string figure, std::string diff)
{
    engine::TRunRequest request;
    request.EncodeMode = true;
    request.SeedFile = std::move(seed);
    request.NewFile = std::move(figure);
    request.DiffFile = std::move(diff);
    return request;
}

engine::TRunRequest DecodeRequest(std::string seed, std::string diff, std::string figure)
{
    engine::TRunRequest request;
    request.DecodeMode = true;
    request.Originalseed = std::filesystem::path(seed).filename().string();
    request.SeedFile = std::move(seed);
    request.DiffFile = std::move(diff);
    request.NewFile = std::move(figure);
    return request;
}

int Usage()
{
    std::fprintf(stderr,
        "usage: engine_bench encode SEED FIGURE OUT.pcf\n"
        "       engine_bench decode SEED DIFF.pcf OUT\n"
        "       engine_bench SEED FIGURE OUTDIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5) {
        const std::string_view mode = argv[1];
        if (mode == "encode")
            return Run(EncodeRequest(argv[2], argv[3], argv[4])) ? 0 : 1;
        if (mode == "decode")
            return Run(DecodeRequest(argv[2], argv[3], argv[4])) ? 0 : 1;
        return Usage();
    }
    if (argc == 4) {
        const std::filesystem::path dir = argv[3];
        const std::string diff = (dir / "figure.pcf").string();
        const std::string rebuilt = (dir / "rebuilt.obj").string();
        if (!Run(EncodeRequest(argv[1], argv[2], diff)))
            return 1;
        return Run(DecodeRequest(argv[1], diff, rebuilt)) ? 0 : 1;
    }
    return Usage();
}
