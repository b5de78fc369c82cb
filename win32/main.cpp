// Starts Quillmesh Kelpo on Windows: one window, no settings. Files given on the command line, as
// Explorer gives them, are chosen once the window is up; /? and --version show their text in a
// box, as a program without a console does.
#include "form/dialogs.h"
#include "form/start_arguments.h"
#include "platform/file.h"
#include "win32/control_text.h"
#include "win32/main_window.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <string>
#include <variant>
#include <vector>

namespace {

// The arguments after the program's name, in UTF-8.
form::TStartRequest ReadStartArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> read;
    for (int i = 1; arguments && i < count; ++i)
        read.push_back(win32::FromWide(arguments[i]));
    LocalFree(arguments);
    return form::ReadStartArguments(read, true);
}

int ShowInABox(const form::TStartText& text)
{
    MessageBoxW(nullptr, win32::ToWide(text.Text).c_str(),
        win32::ToWide(form::ApplicationTitle).c_str(),
        text.Failure ? MB_OK | MB_ICONERROR : MB_OK | MB_ICONINFORMATION);
    return text.Failure ? 2 : 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    const form::TStartRequest request = ReadStartArguments();
    if (const auto* text = std::get_if<form::TStartText>(&request))
        return ShowInABox(*text);
    platform::RemoveUnfinishedOutputOnInterrupt();
    // The images are read through COM, as the open dialog's shell parts work.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    win32::TMainWindow Form1(instance);
    Form1.Show(showCommand);
    Form1.OpenStartFilesWhenShown(std::get<form::TStartFiles>(request));

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (Form1.HandleDialogKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return static_cast<int>(message.wParam);
}
