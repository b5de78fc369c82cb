// kelpo-cli: Encode and Decode from the command line, with the window's engine and name rules,
// so that a difference file from either is byte for byte the same.
#include "cli/arguments.h"
#include "cli/console_view.h"
#include "cli/terminal_text.h"
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "kelpo_version.h"
#include "names/partner_names.h"
#include "names/seed_name.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/file.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using cli::StandardStreamOperand;
using cli::TArguments;
using cli::TCommand;

// Added to the file layer's "File already exists": the window asks, here -f is the answer.
constexpr std::string_view ForceHint = " (use -f to replace it)";
constexpr const char* NoDifferenceNameText
    = "No difference file name for this ending (name one with -o)";
constexpr const char* TerminalOutputText
    = "Binary data would go to the terminal (use -f to write it there)";
constexpr const char* TerminalInputText = "Standard input is a terminal (give a file or a pipe)";

bool IsStream(std::string_view path) { return path == StandardStreamOperand; }

// What a command printed: a script must not take a full disk or a closed pipe for the answer it
// asked for.
void Print(std::string_view text)
{
    if (!platform::WriteText(platform::TStandardStream::Output, text))
        throw platform::TFailure(platform::SystemFailureText(platform::LastStandardStreamError()),
            platform::StandardOutputName);
}

void PrintFailure(const std::string& line)
{
    platform::WriteText(
        platform::TStandardStream::Error, std::string(cli::ProgramName) + ": " + line + '\n');
}

// How the terminal a stream shows on reads bytes, if one does.
cli::TTerminalCharacters CharactersOf(bool onTerminal)
{
    if (!onTerminal)
        return cli::TTerminalCharacters::None;
    return platform::TerminalTakesUtf8() ? cli::TTerminalCharacters::Utf8
                                         : cli::TTerminalCharacters::EightBit;
}

// A name may hold a line end or a terminal's command: the line stays one line, and harmless.
void PrintFailure(const platform::TFailure& failure)
{
    const std::string file = failure.Path().empty()
        ? ""
        : cli::EscapedControls(failure.Path(), CharactersOf(platform::StandardErrorIsTerminal()))
            + ": ";
    const std::string_view hint
        = failure.what() == std::string_view(platform::FileAlreadyExistsText) ? ForceHint : "";
    PrintFailure(file + failure.what() + std::string(hint));
}

// A size that cannot be learnt counts as none: it only tells how large the output came out.
// The name is taken as UTF-8, as the file layer takes it, not in the ANSI code page of Windows.
std::uintmax_t SizeOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(std::u8string(path.begin(), path.end()), error);
    return error ? 0 : size;
}

platform::TInputFile OpenInput(const std::string& path)
{
    if (!IsStream(path))
        return platform::TInputFile::Open(path);
    // Read to its end, a terminal would wait for the user to type the file.
    if (platform::StandardInputIsTerminal())
        throw platform::TFailure(TerminalInputText, platform::StandardInputName);
    return platform::TInputFile::OpenStandardInput();
}

// A file that is no difference file fails on its name, as the window's notice would say.
engine::TDifferenceFile OpenDifferenceFile(const std::string& path)
{
    auto opened = engine::ReadDifferenceFile(OpenInput(path));
    if (!opened)
        throw platform::TFailure(
            engine::InvalidPcfFormatText, IsStream(path) ? platform::StandardInputName : path);
    return std::move(*opened);
}

// The window's notices come out as failures, on the file each concerns.
void ThrowUnlessCompleted(engine::TRunOutcome outcome, const engine::TRunRequest& request)
{
    switch (outcome) {
    case engine::TRunOutcome::Completed:
        return;
    case engine::TRunOutcome::WrongSeed:
        throw platform::TFailure(engine::WrongSeedFileText,
            request.SeedFile.empty() ? platform::StandardInputName : request.SeedFile);
    case engine::TRunOutcome::NotADifferenceFile:
        throw platform::TFailure(engine::InvalidPcfFormatText, request.DiffFile);
    }
}

// One file's conversion: its inputs opened, and so checked, before anything is said about its
// output, which goes to its own name or to standard output.
class TConversion
{
public:
    TConversion(const TArguments& arguments, const std::string& seed, const std::string& partner)
        : Arguments(arguments)
        , Encodes(arguments.Command == TCommand::Encode)
        , Seed(seed)
        , Partner(partner)
    { }

    void Run()
    {
        engine::TOpenFiles open;
        open.Seed.emplace(OpenInput(Seed));
        std::optional<engine::TDifferenceFile> difference;
        if (Encodes)
            open.Partner.emplace(OpenInput(Partner));
        else
            difference.emplace(OpenDifferenceFile(Partner));
        const engine::TRunRequest request = Request();
        const bool toStream = Arguments.Output && IsStream(*Arguments.Output);
        if (toStream) {
            if (platform::StandardOutputIsTerminal() && !Arguments.Force)
                throw platform::TFailure(TerminalOutputText, platform::StandardOutputName);
            open.Result.emplace(platform::TOutputFile::StandardOutput());
        } else {
            engine::CheckOutput(request);
        }
        const std::uintmax_t inputBytes = static_cast<std::uintmax_t>(open.Seed->Size())
            + static_cast<std::uintmax_t>(
                difference ? difference->Input.Size() : open.Partner->Size());
        cli::TConsoleView progress(cli::WantsProgressBar(inputBytes));
        const engine::TRunOutcome outcome = difference
            ? engine::RunDecode(request, std::move(*difference), progress, std::move(open))
            : engine::RunConversion(request, progress, std::move(open));
        ThrowUnlessCompleted(outcome, request);
        if (Arguments.Verbose)
            PrintSummary(request, toStream);
    }

private:
    engine::TRunRequest Request() const
    {
        engine::TRunRequest request;
        request.EncodeMode = Encodes;
        request.DecodeMode = !Encodes;
        request.SeedFile = IsStream(Seed) ? std::string() : Seed;
        request.SeedName = Arguments.SeedName;
        request.SeedNameCodePage = Arguments.CodePage;
        const std::string partner = IsStream(Partner) ? std::string() : Partner;
        const std::string output = Arguments.Output
            ? (IsStream(*Arguments.Output) ? std::string() : *Arguments.Output)
            : DerivedOutput();
        (Encodes ? request.NewFile : request.DiffFile) = partner;
        (Encodes ? request.DiffFile : request.NewFile) = output;
        // The window asks before it replaces a file; here -f is the answer given in advance, and
        // without it even a file that appears while the run is under way is kept.
        request.ExistingOutput = Arguments.Force ? platform::TExistingTarget::Replace
                                                 : platform::TExistingTarget::Keep;
        return request;
    }

    std::string DerivedOutput() const
    {
        if (!Encodes)
            return names::FigureNameFor(Partner);
        if (auto derived = names::DifferenceNameFor(Partner))
            return *derived;
        throw platform::TFailure(NoDifferenceNameText, Partner);
    }

    // Printed once the output is in place, on standard error where standard output carries the
    // output itself. A line that cannot be printed is told on standard error, but does not make a
    // failure of the run that is done.
    void PrintSummary(const engine::TRunRequest& request, bool toStream) const
    {
        const std::string& output = Encodes ? request.DiffFile : request.NewFile;
        const auto input = [](const std::string& path) {
            return IsStream(path) ? std::string(platform::StandardInputName) : path;
        };
        const std::string line = std::string(Encodes ? "encoded " : "decoded ") + input(Partner)
            + " against " + input(Seed) + " into "
            + (toStream ? std::string(platform::StandardOutputName)
                        : output + " (" + std::to_string(SizeOf(output)) + " bytes)")
            + '\n';
        const auto stream
            = toStream ? platform::TStandardStream::Error : platform::TStandardStream::Output;
        if (!platform::WriteText(stream, line))
            PrintFailure(std::string("standard output: ")
                + platform::SystemFailureText(platform::LastStandardStreamError())
                + " (the output was made all the same)");
    }

    const TArguments& Arguments;
    const bool Encodes;
    const std::string& Seed;
    const std::string& Partner;
};

// Each file in turn: one failing says so in its line, and the others still run.
int ConvertEach(const TArguments& arguments)
{
    const std::string& seed = arguments.Paths.front();
    bool failed = false;
    for (const std::string& partner : std::span(arguments.Paths).subspan(1)) {
        try {
            TConversion(arguments, seed, partner).Run();
        } catch (const platform::TFailure& failure) {
            PrintFailure(failure);
            failed = true;
        } catch (const std::bad_alloc&) {
            PrintFailure(platform::TFailure(platform::NotEnoughMemoryText, partner));
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

void Info(const std::string& path)
{
    auto [input, header] = OpenDifferenceFile(path);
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
    Print("seed: "
        + (platform::StandardOutputIsTerminal()
                ? cli::EscapedForTerminal(seedName, CharactersOf(true))
                : seedName)
        + "\nblocks: " + std::to_string(header.BlockCount) + "\ndata: " + std::to_string(dataBytes)
        + '\n');
}

int Run(std::span<const std::string> words)
{
    try {
        const TArguments arguments = cli::ReadArguments(words, platform::TakesWindowsSwitches);
        if (arguments.Help) {
            Print(cli::HelpText(arguments.Command));
            return 0;
        }
        if (arguments.Version) {
            Print(std::string(cli::ProgramName) + " " KELPO_VERSION "\n");
            return 0;
        }
        if (arguments.Command == TCommand::Info) {
            Info(arguments.Paths.front());
            return 0;
        }
        return ConvertEach(arguments);
    } catch (const cli::TUsageError& error) {
        PrintFailure(
            std::string(error.what()) + "\nTry '" + std::string(cli::ProgramName) + " --help'.");
        return 2;
    } catch (const platform::TFailure& failure) {
        PrintFailure(failure);
        return 1;
    } catch (const std::bad_alloc&) {
        PrintFailure(platform::NotEnoughMemoryText);
        return 1;
    } catch (const std::exception& failure) {
        PrintFailure(failure.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    platform::OpenClosedStandardStreams();
    // Before the signals are taken: a reader gone from a pipe is no reason to undo a run.
    platform::TakeClosedPipesAsFailedWrites();
    platform::RemoveUnfinishedOutputOnInterrupt();
    return Run(platform::ProgramArguments(argc, argv));
}
