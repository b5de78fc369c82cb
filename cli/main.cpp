// kelpo-cli: Encode and Decode from the command line, with the window's engine and name rules,
// so that a difference file from either is byte for byte the same.
#include "cli/console_view.h"
#include "cli/terminal_text.h"
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "names/partner_names.h"
#include "names/seed_name.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "kelpo_version.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view ProgramName = "kelpo-cli";

constexpr std::string_view UsageText
    = "usage: kelpo-cli encode SEED FIGURE [-o DIFF] [--code-page N] [-f] [-v]\n"
      "       kelpo-cli decode SEED DIFF [-o FIGURE] [-f] [-v]\n"
      "       kelpo-cli info DIFF\n"
      "       kelpo-cli --help | --version\n";

constexpr std::string_view OptionsText
    = "\n"
      "encode  writes the difference between the seed and the figure into DIFF\n"
      "decode  rebuilds the figure from the seed and the difference file DIFF\n"
      "info    prints the seed name and block count recorded in DIFF, and its data length\n"
      "\n"
      "  -o PATH         the output; without it, the name the window would derive\n"
      "  --code-page N   record the seed's name in ANSI code page N, not in the user's\n"
      "  -f              replace an existing output\n"
      "  -v              print one line on what was done\n";

// Added to the file layer's "File already exists": the window asks, here -f is the answer.
constexpr std::string_view ForceHint = " (use -f to replace it)";
constexpr const char* NoDifferenceNameText
    = "No difference file name for this ending (name one with -o)";

// Wrong arguments: the usage is printed and the exit status is 2.
class TUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TCommand { Help, Version, Encode, Decode, Info };

struct TArguments
{
    TCommand Command = TCommand::Help;
    std::vector<std::string> Paths;
    std::optional<std::string> Output;
    std::optional<int> CodePage;
    bool Force = false;
    bool Verbose = false;
};

TCommand CommandNamed(std::string_view name)
{
    if (name == "encode")
        return TCommand::Encode;
    if (name == "decode")
        return TCommand::Decode;
    if (name == "info")
        return TCommand::Info;
    if (name == "--help")
        return TCommand::Help;
    if (name == "--version")
        return TCommand::Version;
    throw TUsageError("unknown command '" + std::string(name) + "'");
}

int AnsiCodePageNamed(std::string_view word)
{
    int codePage = 0;
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(word.data(), last, codePage);
    if (error != std::errc() || end != last || !platform::IsAnsiCodePage(codePage))
        throw TUsageError("'" + std::string(word)
            + "' is none of Windows' ANSI code pages (874, 932, 936, 949, 950, 1250 to 1258)");
    return codePage;
}

TArguments ParseArguments(std::span<const std::string> words)
{
    if (words.empty())
        throw TUsageError("no command given");
    TArguments arguments;
    arguments.Command = CommandNamed(words.front());
    const bool converts
        = arguments.Command == TCommand::Encode || arguments.Command == TCommand::Decode;

    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (optionsEnded || word.size() < 2 || word.front() != '-') {
            arguments.Paths.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (converts && word == "-o") {
            if (arguments.Output)
                throw TUsageError("-o given twice");
            if (++i == words.size())
                throw TUsageError("-o needs a path");
            arguments.Output = words[i];
        } else if (arguments.Command == TCommand::Encode && word == "--code-page") {
            if (arguments.CodePage)
                throw TUsageError("--code-page given twice");
            if (++i == words.size())
                throw TUsageError("--code-page needs a code page");
            arguments.CodePage = AnsiCodePageNamed(words[i]);
        } else if (converts && word == "-f") {
            arguments.Force = true;
        } else if (converts && word == "-v") {
            arguments.Verbose = true;
        } else {
            throw TUsageError("unknown option '" + std::string(word) + "'");
        }
    }

    const std::size_t pathCount = converts ? 2 : arguments.Command == TCommand::Info ? 1 : 0;
    if (arguments.Paths.size() != pathCount)
        throw TUsageError("wrong number of paths");
    const auto isEmpty = [](const std::string& path) { return path.empty(); };
    if (std::ranges::any_of(arguments.Paths, isEmpty)
        || (arguments.Output && arguments.Output->empty()))
        throw TUsageError("empty path");
    return arguments;
}

// A size that cannot be learnt counts as none: it only decides how the run is shown. The name
// is taken as UTF-8, as the file layer takes it, not in the ANSI code page of Windows.
std::uintmax_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(std::u8string(path.begin(), path.end()), error);
    return error ? 0 : size;
}

// The window asks before it replaces a file; here -f is the answer given in advance, and without
// it even a file that appears while the run is under way is kept.
platform::TExistingTarget ExistingOutputFor(const TArguments& arguments)
{
    return arguments.Force ? platform::TExistingTarget::Replace : platform::TExistingTarget::Keep;
}

// What a command printed, or a failure: a script must not take a full disk or a closed pipe for
// the answer it asked for.
void FlushStandardOutput()
{
    if (!std::cout.flush())
        throw platform::TFailure(
            platform::SystemFailureText(platform::LastStandardStreamError()), "standard output");
}

// The window's notices come out as failures, on the file each concerns.
void ThrowUnlessCompleted(engine::TRunOutcome outcome, const engine::TRunRequest& request)
{
    switch (outcome) {
    case engine::TRunOutcome::Completed:
        return;
    case engine::TRunOutcome::WrongSeed:
        throw platform::TFailure(engine::WrongSeedFileText, request.SeedFile);
    case engine::TRunOutcome::NotADifferenceFile:
        throw platform::TFailure(engine::InvalidPcfFormatText, request.DiffFile);
    }
}

// A file that is no difference file fails on its name, as the window's notice would say.
engine::TDifferenceFile OpenDifferenceFileOrFail(const std::string& path)
{
    auto opened = engine::OpenDifferenceFile(path);
    if (!opened)
        throw platform::TFailure(engine::InvalidPcfFormatText, path);
    return std::move(*opened);
}

// Printed once the output is in place: standard output that cannot take the line is told on
// standard error, but does not make a failure of the run that is done.
void PrintSummary(std::string_view done, const std::string& from, const std::string& seed,
    const std::string& output)
{
    std::cout << done << ' ' << from << " against " << seed << " into " << output << " ("
              << SizeOf(output) << " bytes)\n";
    if (!std::cout.flush()) {
        std::cerr << ProgramName << ": standard output: "
                  << platform::SystemFailureText(platform::LastStandardStreamError())
                  << " (the output was made all the same)\n";
    }
}

void Encode(const TArguments& arguments)
{
    const std::string& seed = arguments.Paths[0];
    const std::string& figure = arguments.Paths[1];
    std::string difference;
    if (arguments.Output) {
        difference = *arguments.Output;
    } else if (const auto derived = names::DifferenceNameFor(figure)) {
        difference = *derived;
    } else {
        throw platform::TFailure(NoDifferenceNameText, figure);
    }
    engine::TRunRequest request;
    request.EncodeMode = true;
    request.SeedFile = seed;
    request.NewFile = figure;
    request.DiffFile = difference;
    request.SeedNameCodePage = arguments.CodePage;
    request.ExistingOutput = ExistingOutputFor(arguments);
    engine::CheckOutput(request);
    cli::TConsoleView progress(cli::WantsProgressBar(SizeOf(seed) + SizeOf(figure)));
    ThrowUnlessCompleted(engine::RunConversion(request, progress), request);
    if (arguments.Verbose)
        PrintSummary("encoded", figure, seed, difference);
}

void Decode(const TArguments& arguments)
{
    const std::string& seed = arguments.Paths[0];
    const std::string& difference = arguments.Paths[1];
    engine::TRunRequest request;
    request.DecodeMode = true;
    request.SeedFile = seed;
    request.DiffFile = difference;
    request.NewFile = arguments.Output.value_or(names::FigureNameFor(difference));
    request.ExistingOutput = ExistingOutputFor(arguments);
    // An output that can never be written is refused before anything is read.
    engine::CheckOutput(request);

    // As when the window is given a difference file, its header is read first; the run then
    // checks the seed's name against it and reads the data through the same open.
    auto opened = OpenDifferenceFileOrFail(difference);
    cli::TConsoleView progress(cli::WantsProgressBar(SizeOf(seed) + SizeOf(difference)));
    ThrowUnlessCompleted(engine::RunDecode(request, std::move(opened), progress), request);
    if (arguments.Verbose)
        PrintSummary("decoded", difference, seed, request.NewFile);
}

void Info(const TArguments& arguments)
{
    auto [input, header] = OpenDifferenceFileOrFail(arguments.Paths[0]);
    // Counted rather than taken from the file size: a header written by another program may
    // carry another description line, and with it another length.
    std::vector<unsigned char> chunk(platform::TransferChunkSize);
    long long dataBytes = 0;
    for (int count; (count = input.Read(chunk)) > 0;)
        dataBytes += count;
    input.Close();
    // The name comes from the file, not from the user: on a terminal its control characters
    // must not act.
    const std::string seedName
        = names::ReadableSeedName(header.SeedName, platform::UserAnsiCodePage());
    std::cout << "seed: "
              << (platform::StandardOutputIsTerminal() ? cli::EscapedForTerminal(seedName)
                                                       : seedName)
              << "\nblocks: " << header.BlockCount << "\ndata: " << dataBytes << '\n';
}

int Run(std::span<const std::string> words)
{
    try {
        const TArguments arguments = ParseArguments(words);
        switch (arguments.Command) {
        case TCommand::Help:
            std::cout << UsageText << OptionsText;
            FlushStandardOutput();
            break;
        case TCommand::Version:
            std::cout << ProgramName << ' ' << KELPO_VERSION << '\n';
            FlushStandardOutput();
            break;
        case TCommand::Encode:
            Encode(arguments);
            break;
        case TCommand::Decode:
            Decode(arguments);
            break;
        case TCommand::Info:
            Info(arguments);
            FlushStandardOutput();
            break;
        }
        return 0;
    } catch (const TUsageError& error) {
        std::cerr << ProgramName << ": " << error.what() << '\n' << UsageText;
        return 2;
    } catch (const platform::TFailure& failure) {
        const std::string file = failure.Path().empty() ? "" : failure.Path() + ": ";
        const std::string_view hint
            = failure.what() == std::string_view(platform::FileAlreadyExistsText) ? ForceHint : "";
        std::cerr << std::string(ProgramName) + ": " + file + failure.what() + std::string(hint)
                + '\n';
        return 1;
    } catch (const std::exception& failure) {
        std::cerr << ProgramName << ": " << failure.what() << '\n';
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    platform::OpenClosedStandardStreams();
    platform::RemoveUnfinishedOutputOnInterrupt();
    return Run(platform::ProgramArguments(argc, argv));
}
