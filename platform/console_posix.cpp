// The console program's arguments and streams on POSIX systems.
#include "platform/console.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // A program can be started with argc 0; argv + 1 would then lie past argv + argc, so that case
    // gives an empty list.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

const bool TakesWindowsSwitches = false;

void OpenClosedStandardStreams()
{
    // open() takes the lowest free number, so going upwards puts /dev/null on the very stream
    // found closed. Otherwise a file opened later could get number 1 or 2 and receive the
    // program's text.
    for (const int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
        if (::fcntl(stream, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
}

// The write then fails with EPIPE, and WriteText returns false.
void TakeClosedPipesAsFailedWrites() { ::signal(SIGPIPE, SIG_IGN); }

// Ask right after the failure: a later call may overwrite errno.
int LastStandardStreamError() { return errno; }

bool WriteText(TStandardStream stream, std::string_view text)
{
    const int descriptor = stream == TStandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
    // A write may take only part: if 4 of 10 bytes go out, the next round sends the other 6.
    while (!text.empty()) {
        const ssize_t count = ::write(descriptor, text.data(), text.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool TerminalTakesUtf8()
{
    const auto isUtf8 = [](std::string_view name) {
        std::string lower(name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower == "utf-8" || lower == "utf8";
    };
    // Reads the user's settings without changing the process's locale; null, as for a locale not
    // installed, leaves the names below to decide.
    if (const locale_t user = ::newlocale(LC_CTYPE_MASK, "", nullptr)) {
        // Compared before freelocale(), which may invalidate the codeset's text.
        const bool utf8 = isUtf8(::nl_langinfo_l(CODESET, user));
        ::freelocale(user);
        return utf8;
    }
    // As POSIX reads them: the first of the three that is set and not empty.
    for (const char* variable : { "LC_ALL", "LC_CTYPE", "LANG" }) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const std::string_view name = value;
        const std::size_t dot = name.find('.');
        // "de_DE.UTF-8@euro" has its dot at 5 and @ at 11, so 5 characters, "UTF-8", are compared.
        // Without an @ the count is huge and substr stops at the end. A name without a dot counts
        // as UTF-8.
        return dot == std::string_view::npos
            || isUtf8(name.substr(dot + 1, name.find('@', dot) - dot - 1));
    }
    return true;
}

std::optional<int> StandardErrorColumns()
{
    winsize size{};
    // A terminal that does not know its width reports 0 columns, which counts as no answer.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return size.ws_col;
}

} // namespace platform
