// The window's command line.
#include "form/start_arguments.h"

#include "kelpo_version.h"
#include "names/partner_names.h"

namespace form {
namespace {

// Reads the command line in one pass and answers with either the files to open or a text to show.
// Options that ask for text, and mistakes, return from inside the loop, so the first one met
// decides. File names are only collected there; what they mean is settled after the loop, by their
// number and, for two, by the ending of the second.
constexpr std::string_view UsageText
    = "usage: kelpo [FILE.pcf | SEED.obj FIGURE.obj | SEED.obj FILE.pcf]\n"
      "       kelpo --help | --version\n";

constexpr std::string_view HelpText
    = "\n"
      "Opens the Kelpo window: with a difference file, ready to decode it; with a seed and a\n"
      "figure, ready to encode them; with a seed and a difference file, ready to decode.\n"
      "Files are chosen as with the window's buttons, questions included.\n"
      "kelpo-cli does the same from scripts.\n";

TStartText Wrong(const std::string& what)
{
    // The true marks the text as a failure; the help and version texts leave that flag at its
    // default.
    return { std::string(WindowProgramName) + ": " + what + "\n" + std::string(UsageText), true };
}

} // namespace

TStartRequest ReadStartArguments(const std::vector<std::string>& arguments, bool windowsSwitches)
{
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (const std::string& argument : arguments) {
        // A lone "-" counts as a file name, and after "--" so does everything else, even "--help"
        // or a second "--".
        if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
            if (windowsSwitches && !optionsEnd && argument == "/?")
                return TStartText{ std::string(UsageText) + std::string(HelpText) };
            // An empty string in TStartFiles means no file was given, so an empty argument cannot
            // be passed on as a name.
            if (argument.empty())
                return Wrong("empty file name");
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help" || argument == "-h") {
            return TStartText{ std::string(UsageText) + std::string(HelpText) };
        } else if (argument == "--version") {
            return TStartText{ std::string(WindowProgramName) + " " KELPO_VERSION "\n" };
        } else {
            return Wrong("unknown option '" + argument + "'");
        }
    }
    switch (files.size()) {
    case 0:
        return TStartFiles{};
    case 1:
        return TStartFiles{ .DifferenceFile = files[0] };
    case 2:
        // Only the second name is tested: "a.obj b.PCF" decodes, while "a.obj b.obj" encodes.
        if (names::HasDifferenceFileEnding(files[1]))
            return TStartFiles{ .SeedFile = files[0], .DifferenceFile = files[1] };
        return TStartFiles{ .Encode = true, .SeedFile = files[0], .FigureFile = files[1] };
    default:
        return Wrong("too many files (at most a seed and one other)");
    }
}

} // namespace form
