// What the window is started with: the files a file manager, a desktop entry or a user on the
// command line gives it, or a question about the program itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace form {

inline constexpr std::string_view WindowProgramName = "kelpo";

// The files as each would be chosen with its button; an empty seed is no seed.
struct TStartFiles
{
    bool Encode = false;
    std::string SeedFile;
    std::string FigureFile; // Encode only
    std::string DifferenceFile; // Decode only
};

// A text to print, or to show in a box where the program has no console, before it ends: the
// help and the version end it with success, a wrong start with a failure.
struct TStartText
{
    std::string Text;
    bool Failure = false;
};

using TStartRequest = std::variant<TStartFiles, TStartText>;

// The window's arguments, without the program's name and the toolkit's own options:
//   (none)                 an empty window
//   FILE.pcf               Decode, with the difference file (whatever its name ends with)
//   SEED FIGURE            Encode, with both; SEED FILE.pcf: Decode, with both
//   --help, --version      their text; on Windows "/?" too
// Anything else is a failure that says what is wrong and how the window is started. After "--"
// every argument is a file.
TStartRequest ReadStartArguments(const std::vector<std::string>& arguments, bool windowsSwitches);

} // namespace form
