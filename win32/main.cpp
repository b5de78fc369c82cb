// Starts Quillmesh Kelpo on Windows: one window, no settings. A difference file given on the
// command line, as Explorer gives one, is opened for Decode once the window is up.
#include "platform/file.h"
#include "win32/control_text.h"
#include "win32/main_window.h"

#include <shellapi.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    platform::RemoveUnfinishedOutputOnInterrupt();
    win32::TMainWindow Form1(instance);
    Form1.Show(showCommand);
    int argumentCount = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &argumentCount);
    if (arguments && argumentCount > 1)
        Form1.OpenDifferenceFileWhenShown(win32::FromWide(arguments[1]));
    LocalFree(arguments);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (Form1.HandleDialogKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
