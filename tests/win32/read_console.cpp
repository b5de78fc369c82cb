// Runs a command in a console of its own and reports what the console then shows, as a test
// under Wine needs it, since what a program writes to a console can only be read back from the
// console's buffer:
//
//   read_console COMMAND_LINE...   runs the command line with its standard streams on the new
//                                  console and waits for it to end
//
// On standard output, as UTF-8: `code page: N`, the console's output code page, then each row
// of its buffer, 80 columns by 500 rows, down to the cursor, trailing blanks left out. Exits with
// the command's status; with 125 when no console can be made or read, 126 when the command
// cannot be started or the report written.
#include "platform/utf16_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr COORD BufferSize{ 80, 500 };
constexpr int NoConsole = 125;
constexpr int CommandNotRun = 126;

[[noreturn]] void Fail(const char* what, int status = CommandNotRun)
{
    std::fprintf(stderr, "read_console: %s (system code %lu)\n", what, GetLastError());
    std::exit(status);
}

// The command line after this program's own name, as it was given.
std::wstring CommandAfterOwnName()
{
    std::wstring_view line = GetCommandLineW();
    std::size_t at = 0;
    if (!line.empty() && line[0] == L'"')
        at = line.find(L'"', 1);
    else
        at = line.find_first_of(L" \t");
    at = line.find_first_not_of(L" \t", at == line.npos ? line.size() : at + 1);
    return std::wstring(at == line.npos ? L"" : line.substr(at));
}

HANDLE Inheritable(const wchar_t* name)
{
    SECURITY_ATTRIBUTES inherited{ sizeof inherited, nullptr, TRUE };
    const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Fail("the console cannot be opened", NoConsole);
    return handle;
}

void Report(HANDLE out, const std::string& line)
{
    const std::string text = line + '\n';
    DWORD written = 0;
    if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
        || written != text.size())
        Fail("the report cannot be written");
}

} // namespace

int main()
{
    std::wstring command = CommandAfterOwnName();
    if (command.empty())
        Fail("no command");
    // The pipe the test reads, before the new console takes the place of the standard streams.
    const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole())
        Fail("no console can be made", NoConsole);
    const HANDLE input = Inheritable(L"CONIN$");
    const HANDLE console = Inheritable(L"CONOUT$");
    if (!SetConsoleScreenBufferSize(console, BufferSize))
        Fail("the console's buffer cannot be sized", NoConsole);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
            &startup, &process))
        Fail("the command cannot be started");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    Report(report, "code page: " + std::to_string(GetConsoleOutputCP()));
    CONSOLE_SCREEN_BUFFER_INFO buffer;
    if (!GetConsoleScreenBufferInfo(console, &buffer))
        Fail("the console's buffer cannot be read", NoConsole);
    std::wstring row(buffer.dwSize.X, L' ');
    for (SHORT y = 0; y < buffer.dwCursorPosition.Y + (buffer.dwCursorPosition.X > 0); ++y) {
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(console, row.data(), buffer.dwSize.X, { 0, y }, &read))
            Fail("the console's buffer cannot be read", NoConsole);
        const std::wstring_view shown(row.data(), read);
        Report(report, platform::Utf8Text(shown.substr(0, shown.find_last_not_of(L' ') + 1)));
    }
    return static_cast<int>(status);
}
