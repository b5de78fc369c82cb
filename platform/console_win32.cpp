// The console program's arguments and streams on Windows.
#include "platform/console.h"
#include "platform/utf16_win32.h"

#include <cstdlib>

#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

namespace platform {

std::vector<std::string> ProgramArguments(int, char**)
{
    // The narrow arguments the C runtime passes to main are in the ANSI code page, which cannot
    // hold every file name; the wide command line can.
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(Utf8Text(words[i]));
    ::LocalFree(words);
    return arguments;
}

bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardOutputIsTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool StandardInputIsTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

const bool TakesWindowsSwitches = true;

void OpenClosedStandardStreams() { }

// The C runtime keeps the Windows code of its last failed call beside errno.
int LastStandardStreamError() { return static_cast<int>(_doserrno); }

bool WriteText(TStandardStream stream, std::string_view text)
{
    const HANDLE handle
        = ::GetStdHandle(stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
            || written == 0) {
            _doserrno = static_cast<unsigned long>(::GetLastError());
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

std::optional<int> StandardErrorColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &console))
        return std::nullopt;
    return console.srWindow.Right - console.srWindow.Left + 1;
}

} // namespace platform
