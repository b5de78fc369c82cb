// kelpo-cli's command line.
#include "cli/arguments.h"

#include "platform/code_page.h"

#include <algorithm>
#include <charconv>

namespace cli {
namespace {

// Turns the program's words into a TArguments, or throws TUsageError at the first fault, and
// builds the help texts. ReadArguments works in two stages: it first sorts the words into options
// and operands, checking options only against the Options table, then takes the first operand as
// the command. Only then does Apply judge each option against that command and store its value,
// which is why an option may stand before the command. The checks on the number and kind of
// operands come last, and a request for help or the version skips them.
enum class TOptionId { Help, Version, Output, Stdout, CodePage, SeedName, Force, Verbose };

struct TOption
{
    TOptionId Id;
    // ShortOption compares this with the typed letter, and NameOf tests it for zero to choose the
    // spelling shown in messages.
    char Short; // '\0' for a long option only
    std::string_view Long;
    bool TakesValue;
    // The commands it is for; the help and the version are for all.
    bool ForEncode;
    bool ForDecode;
};

// Help has to stay first, because ReadArguments takes Options[0] for "/?". Adding a long name can
// make beginnings ambiguous that worked before: today "--vers" is the version, while "--ver" fits
// both version and verbose and is refused. The help texts below are written by hand, so a change
// here needs one there too.
constexpr TOption Options[] = {
    { TOptionId::Help, 'h', "help", false, true, true },
    { TOptionId::Version, 'V', "version", false, true, true },
    { TOptionId::Output, 'o', "output", true, true, true },
    { TOptionId::Stdout, 'c', "stdout", false, true, true },
    { TOptionId::CodePage, '\0', "code-page", true, true, false },
    { TOptionId::SeedName, '\0', "seed-name", true, true, true },
    { TOptionId::Force, 'f', "force", false, true, true },
    { TOptionId::Verbose, 'v', "verbose", false, true, true },
};

constexpr std::string_view GeneralHelp
    = "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\n"
      "       kelpo-cli decode [OPTION]... SEED DIFF...\n"
      "       kelpo-cli info DIFF\n"
      "       kelpo-cli -h | --help | -V | --version\n"
      "\n"
      "encode  writes the difference between the seed and each figure into a difference file\n"
      "decode  rebuilds each figure from the seed and its difference file DIFF\n"
      "info    prints the seed name and block count recorded in DIFF, and its data length\n"
      "\n"
      "  -o, --output=FILE      the output, for one input; '-' is standard output; without it,\n"
      "                         the name the window derives\n"
      "  -c, --stdout           write the output to standard output (as -o -)\n"
      "      --code-page=N      encode: record the seed's name in ANSI code page N (874, 932,\n"
      "                         936, 949, 950, 1250 to 1258), not in the user's\n"
      "      --seed-name=NAME   the seed's name, for a seed read from standard input ('-')\n"
      "  -f, --force            replace an existing output; write to standard output on a\n"
      "                         terminal\n"
      "  -v, --verbose          print one line on each file done\n"
      "  -h, --help             print this help, or after a command that command's\n"
      "  -V, --version          print the version\n"
      "\n"
      "Each output is named as the window names it (robot.obj and robot.pcf beside each\n"
      "other), and appears only when it is whole and on the disk. '-' in place of one input\n"
      "reads it from standard input. Exit status: 0 when every file was converted, 1 when any\n"
      "failed (its line says why), 2 for wrong arguments.\n";

// The common tail of the encode and decode help. HelpText appends it directly, so the text before
// it must end with a line end, and its option lines continue the list that EncodeHelp begins with
// --code-page.
constexpr std::string_view ConvertOptions
    = "  -o, --output=FILE  the output, for one input; '-' is standard output; without it,\n"
      "                     the name the window derives\n"
      "  -c, --stdout       write the output to standard output (as -o -)\n"
      "      --seed-name=NAME  the seed's name, for a seed read from standard input ('-')\n"
      "  -f, --force        replace an existing output; write to standard output on a terminal\n"
      "  -v, --verbose      print one line on each file done\n"
      "  -h, --help         print this help\n";

constexpr std::string_view EncodeHelp
    = "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\n"
      "Writes the difference between SEED and each FIGURE into FIGURE's difference file\n"
      "(robot.obj into robot.pcf).\n"
      "\n"
      "      --code-page=N  record the seed's name in ANSI code page N (874, 932, 936, 949,\n"
      "                     950, 1250 to 1258), not in the user's\n";

constexpr std::string_view DecodeHelp
    = "usage: kelpo-cli decode [OPTION]... SEED DIFF...\n"
      "Rebuilds each figure from SEED and its difference file DIFF (robot.pcf into\n"
      "robot.obj). A seed of another name than DIFF records is refused.\n"
      "\n";

constexpr std::string_view InfoHelp
    = "usage: kelpo-cli info DIFF\n"
      "Prints the seed name and block count DIFF records, and the length of its data; '-'\n"
      "reads it from standard input.\n"
      "\n"
      "  -h, --help  print this help\n";

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// Empty for TCommand::None, so Apply words that case itself.
std::string_view CommandName(TCommand command)
{
    switch (command) {
    case TCommand::None:
        break;
    case TCommand::Encode:
        return "encode";
    case TCommand::Decode:
        return "decode";
    case TCommand::Info:
        return "info";
    }
    return {};
}

// Commands must be spelled in full, unlike long options: "enc" is an unknown command. None is
// never returned; it is what TArguments holds when there is no operand at all.
TCommand CommandNamed(std::string_view name)
{
    if (name == "encode")
        return TCommand::Encode;
    if (name == "decode")
        return TCommand::Decode;
    if (name == "info")
        return TCommand::Info;
    throw TUsageError("unknown command " + Quoted(name));
}

// The reference is into the constant table, so it stays valid for the pointer kept in TGiven.
const TOption& ShortOption(char letter)
{
    for (const TOption& option : Options)
        if (option.Short == letter)
            return option;
    throw TUsageError("unknown option " + Quoted(std::string("-") + letter));
}

// A long option by its whole name or by a beginning that no other option's has.
const TOption& LongOption(std::string_view name)
{
    const TOption* found = nullptr;
    for (const TOption& option : Options) {
        if (option.Long == name)
            return option;
        // A second option with the same beginning ends the search with an error. "s" fits stdout
        // and then seed-name, so it is ambiguous; "se" fits seed-name alone.
        if (option.Long.starts_with(name)) {
            if (found)
                throw TUsageError("option " + Quoted("--" + std::string(name)) + " is ambiguous");
            found = &option;
        }
    }
    if (!found)
        throw TUsageError("unknown option " + Quoted("--" + std::string(name)));
    return *found;
}

int AnsiCodePageNamed(std::string_view word)
{
    int codePage = 0;
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(word.data(), last, codePage);
    // The whole word must be the number: "1252x" parses as 1252 but stops before the end, an empty
    // word gives an error, and so does a number too large for an int.
    if (error != std::errc() || end != last || !platform::IsAnsiCodePage(codePage))
        throw TUsageError(Quoted(word)
            + " is none of Windows' ANSI code pages (874, 932, 936, 949, 950, 1250 to 1258)");
    return codePage;
}

// Prefers the short spelling whatever the user typed, so "--output" without a value is reported as
// '-o'.
std::string NameOf(const TOption& option)
{
    return option.Short ? std::string("-") + option.Short : "--" + std::string(option.Long);
}

// The options as they were given, to check against the command once it is known.
struct TGiven
{
    // Points into Options, which lives as long as the program.
    const TOption* Option;
    std::string Value;
};

void Apply(const TGiven& given, TArguments& arguments)
{
    const TOption& option = *given.Option;
    // Info matches neither flag and so accepts only help and version; the same holds without a
    // command, where "-f" alone is refused here before "no command given" can be reached.
    const bool forCommand = option.Id == TOptionId::Help || option.Id == TOptionId::Version
        || (arguments.Command == TCommand::Encode && option.ForEncode)
        || (arguments.Command == TCommand::Decode && option.ForDecode);
    if (!forCommand)
        throw TUsageError("option " + Quoted(NameOf(option)) + " is not for "
            + (arguments.Command == TCommand::None ? std::string("the program without a command")
                                                   : Quoted(CommandName(arguments.Command))));
    switch (option.Id) {
    case TOptionId::Help:
        arguments.Help = true;
        break;
    case TOptionId::Version:
        arguments.Version = true;
        break;
    case TOptionId::Output:
    case TOptionId::Stdout: {
        // Both spellings become one value, so "-c -o -" agrees with itself, and repeating the same
        // path is accepted too. Only two differing outputs are an error.
        const std::string output
            = option.Id == TOptionId::Stdout ? std::string(StandardStreamOperand) : given.Value;
        if (arguments.Output && *arguments.Output != output)
            throw TUsageError("two outputs given (" + *arguments.Output + " and " + output + ")");
        if (output.empty())
            throw TUsageError("empty path");
        arguments.Output = output;
        break;
    }
    case TOptionId::CodePage:
        // Even the same page given twice is refused, whereas a repeated --seed-name simply
        // replaces the earlier one.
        if (arguments.CodePage)
            throw TUsageError("--code-page given twice");
        arguments.CodePage = AnsiCodePageNamed(given.Value);
        break;
    case TOptionId::SeedName:
        if (given.Value.empty())
            throw TUsageError("empty seed name");
        arguments.SeedName = given.Value;
        break;
    case TOptionId::Force:
        arguments.Force = true;
        break;
    case TOptionId::Verbose:
        arguments.Verbose = true;
        break;
    }
}

// What a conversion of the operands needs besides them.
void CheckConversionOperands(const TArguments& arguments)
{
    const auto& paths = arguments.Paths;
    const bool encode = arguments.Command == TCommand::Encode;
    // Must come first: the checks below read paths[0] and paths[1].
    if (paths.size() < 2)
        throw TUsageError(
            encode ? "a seed and a figure are needed" : "a seed and a difference file are needed");
    if (arguments.Output && paths.size() > 2)
        throw TUsageError("an output is named for one "
            + std::string(encode ? "figure" : "difference file") + " only");
    const auto streamInputs = std::ranges::count(paths, StandardStreamOperand);
    if (streamInputs > 1)
        throw TUsageError("'-' stands for one input only");
    // Each figure or difference file is converted in a run of its own that opens the seed again,
    // and standard input can be read through only once.
    if (streamInputs == 1 && paths.size() > 2)
        throw TUsageError("'-' is for a run of one file");
    const bool seedFromStream = paths[0] == StandardStreamOperand;
    // The name cannot be taken from a path when the seed is '-'. The opposite case below is
    // refused as well, so SeedName is set exactly when the seed comes from standard input.
    if (seedFromStream && !arguments.SeedName)
        throw TUsageError("a seed read from standard input needs its name: --seed-name=NAME");
    if (!seedFromStream && arguments.SeedName)
        throw TUsageError("--seed-name is for a seed read from standard input");
    // Without a path there is nothing to derive the output's name from. "-c" satisfies this as
    // well, since Apply stores it as an Output.
    if (paths[1] == StandardStreamOperand && !arguments.Output)
        throw TUsageError(std::string(encode ? "a figure" : "a difference file")
            + " read from standard input needs -o");
}

} // namespace

TArguments ReadArguments(std::span<const std::string> words, bool windowsSwitches)
{
    TArguments arguments;
    std::vector<TGiven> given;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Takes the next word as the value and moves i past it, so the loop does not read it again
        // as an option or operand. The value may itself begin with '-', as in "-o -". The
        // reference word still names the option's own word afterwards.
        const auto valueOf = [&](const TOption& option) {
            if (++i == words.size())
                throw TUsageError("option " + Quoted(NameOf(option)) + " needs a value");
            return words[i];
        };
        // A lone "-" has to be caught here: in the last branch it has no letters after the dash
        // and would vanish silently. An empty word counts as an operand too and is refused later.
        if (optionsEnded || word == StandardStreamOperand || !word.starts_with('-')) {
            if (!optionsEnded && windowsSwitches && word == "/?")
                given.push_back({ &Options[0], {} });
            else
                operands.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word.starts_with("--")) {
            const std::size_t equals = word.find('=');
            // Without '=', equals is npos, and npos - 2 is still far beyond any word's length, so
            // substr takes the whole rest. For "--output=a.pcf" equals is 8, and the 6 characters
            // from position 2 give "output".
            const TOption& option = LongOption(std::string_view(word).substr(2, equals - 2));
            if (equals != std::string::npos && !option.TakesValue)
                throw TUsageError("option " + Quoted(NameOf(option)) + " takes no value");
            // "--output=" passes an empty value on and does not take the next word; Apply then
            // refuses it as an empty path.
            given.push_back({ &option,
                !option.TakesValue                ? std::string()
                    : equals != std::string::npos ? word.substr(equals + 1)
                                                  : valueOf(option) });
        } else {
            // Letters are read until one takes a value, which claims the rest of the word:
            // "-fvoout" gives f, v and then o with "out", while "-of" gives o with the value "f".
            // If nothing follows the letter, the next word is the value.
            for (std::size_t at = 1; at < word.size(); ++at) {
                const TOption& option = ShortOption(word[at]);
                if (!option.TakesValue) {
                    given.push_back({ &option, {} });
                    continue;
                }
                given.push_back(
                    { &option, at + 1 < word.size() ? word.substr(at + 1) : valueOf(option) });
                break;
            }
        }
    }

    if (!operands.empty()) {
        arguments.Command = CommandNamed(operands.front());
        arguments.Paths.assign(operands.begin() + 1, operands.end());
    }
    // Needs the command set just above. Options are applied in the order given, so the first wrong
    // one is the one reported.
    for (const TGiven& option : given)
        Apply(option, arguments);
    // Lets "encode -h" pass without a seed or figure. An unknown command or an option that is not
    // for the command has already thrown by now, even beside --help.
    if (arguments.Help || arguments.Version)
        return arguments;
    if (arguments.Command == TCommand::None)
        throw TUsageError("no command given");
    if (std::ranges::any_of(arguments.Paths, [](const std::string& path) { return path.empty(); }))
        throw TUsageError("empty path");
    if (arguments.Command == TCommand::Info) {
        // '-' is accepted here, as the rules on standard input in CheckConversionOperands apply to
        // conversions only.
        if (arguments.Paths.size() != 1)
            throw TUsageError("info reads one difference file");
    } else {
        CheckConversionOperands(arguments);
    }
    return arguments;
}

std::string HelpText(TCommand command)
{
    switch (command) {
    // None leaves the switch for the general help below.
    case TCommand::None:
        break;
    case TCommand::Encode:
        return std::string(EncodeHelp) + std::string(ConvertOptions);
    case TCommand::Decode:
        return std::string(DecodeHelp) + std::string(ConvertOptions);
    case TCommand::Info:
        return std::string(InfoHelp);
    }
    return std::string(GeneralHelp);
}

} // namespace cli
