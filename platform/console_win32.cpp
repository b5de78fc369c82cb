// The console program's arguments and streams on Windows.
#include "platform/console.h"
#include "platform/utf16_win32.h"

#include <algorithm>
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

// A write to a closed pipe fails on Windows, and ends nothing.
void TakeClosedPipesAsFailedWrites() { }

// The C runtime keeps the Windows code of its last failed call beside errno.
int LastStandardStreamError() { return static_cast<int>(_doserrno); }

namespace {

// A console takes a bounded number of characters per call: that of Windows 7 and earlier fails a
// write larger than its 64 KB buffer.
constexpr std::size_t ConsolePiece = 8192;

// Keeps the system's code where LastStandardStreamError finds it.
bool Failed()
{
    _doserrno = static_cast<unsigned long>(::GetLastError());
    return false;
}

// As characters, which the console shows whatever its code page.
bool WriteToConsole(HANDLE console, std::wstring_view text)
{
    while (!text.empty()) {
        std::size_t piece = std::min(text.size(), ConsolePiece);
        // A character of two UTF-16 units goes in one call: a console need not join halves
        // written apart.
        if (piece < text.size() && IS_HIGH_SURROGATE(text[piece - 1]))
            --piece;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data(), static_cast<DWORD>(piece), &written, nullptr)
            || written == 0)
            return Failed();
        text.remove_prefix(written);
    }
    return true;
}

// With Windows' line ends, which the programs that read a file or pipe there expect.
bool WriteToFile(HANDLE file, std::string_view lines)
{
    std::string text;
    for (const char c : lines) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)
            || written == 0)
            return Failed();
        rest.remove_prefix(written);
    }
    return true;
}

} // namespace

bool WriteText(TStandardStream stream, std::string_view text)
{
    const HANDLE handle
        = ::GetStdHandle(stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode))
        return WriteToConsole(handle, ShownWideText(text));
    return WriteToFile(handle, text);
}

bool TerminalTakesUtf8() { return true; }

std::optional<int> StandardErrorColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &console))
        return std::nullopt;
    return console.srWindow.Right - console.srWindow.Left + 1;
}

} // namespace platform
