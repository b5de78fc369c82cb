// What a console program receives from the system: its arguments, and whether a person watches
// its standard error.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name, in the program's text: on Windows UTF-8 made from
// the wide command line, so that any file name arrives whole; elsewhere as given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether standard error is a terminal (a console on Windows), where a progress bar may be drawn.
bool StandardErrorIsTerminal();

// The system code of the last failed write to a standard stream, for SystemFailureText.
int LastStandardStreamError();

} // namespace platform
