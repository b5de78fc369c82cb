// kelpo-cli's command line, read as getopt_long reads one: options anywhere among the operands,
// short ones grouped (-fv) or with their value attached (-oFILE), long ones by any unambiguous
// beginning with their value after '=' or as the next word, and "--" ending the options.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr std::string_view ProgramName = "kelpo-cli";
// An operand that stands for standard input, or, as the output, standard output.
inline constexpr std::string_view StandardStreamOperand = "-";

// Wrong arguments: one line says what is wrong, another where the help is, and the exit status
// is 2.
class TUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TCommand { None, Encode, Decode, Info };

struct TArguments
{
    TCommand Command = TCommand::None;
    bool Help = false;
    bool Version = false;
    // The operands after the command: the seed and the figures or difference files, or the one
    // difference file of info.
    std::vector<std::string> Paths;
    std::optional<std::string> Output; // StandardStreamOperand for standard output
    std::optional<int> CodePage;
    std::optional<std::string> SeedName;
    bool Force = false;
    bool Verbose = false;
};

// The words after the program's name. With windowsSwitches, "/?" asks for help too. Fails with
// TUsageError; with Help or Version set, nothing but the options was checked.
TArguments ReadArguments(std::span<const std::string> words, bool windowsSwitches);

// The help of the command, or of the program for TCommand::None.
std::string HelpText(TCommand command);

} // namespace cli
