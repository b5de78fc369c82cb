// What a console program receives from the system: its arguments, and whether a person watches
// its standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments after the program's name, in the program's text: on Windows UTF-8 made from
// the wide command line, so that any file name arrives whole; elsewhere as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether standard error is a terminal (a console on Windows), where a progress bar may be drawn.
bool StandardErrorIsTerminal();

// Whether standard output is a terminal (a console on Windows), which acts on control characters.
bool StandardOutputIsTerminal();

// Whether standard input is a terminal (a console on Windows), which gives what the user types.
bool StandardInputIsTerminal();

// Whether the system's programs also take "/?" for their help, as Windows' do.
extern const bool TakesWindowsSwitches;

// Opens each standard stream the program was started without on the null device, so that no
// file the program opens takes the stream's number and receives what is printed. On Windows,
// where files never take those numbers, it does nothing.
void OpenClosedStandardStreams();

// From now on a write to a pipe that nobody reads any more fails as a write does, rather than
// ending the program: whether that undoes what the program did is for the program to say.
void TakeClosedPipesAsFailedWrites();

// The system code of the last failed write to a standard stream, for SystemFailureText.
int LastStandardStreamError();

enum class TStandardStream { Output, Error };

// Writes UTF-8 text to the stream, whole: as the bytes they are, except that on a Windows console
// the text shows as its characters whatever the console's code page. False when it could not be
// written whole (a full disk, a closed pipe); LastStandardStreamError says why.
bool WriteText(TStandardStream stream, std::string_view text);

// Whether a terminal the program writes to reads its bytes as UTF-8, as the user's locale says
// (its character set, or the one its name gives where the locale is not installed); a Windows
// console is given characters, whatever its code page.
bool TerminalTakesUtf8();

// How many columns wide the terminal is that standard error shows on; nothing where it is none.
std::optional<int> StandardErrorColumns();

} // namespace platform
