// The console program's arguments and streams on POSIX systems.
#include "platform/console.h"

#include <cerrno>

#include <unistd.h>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int LastStandardStreamError() { return errno; }

} // namespace platform
