// Starts Quillmesh Kelpo: one window, no settings on disk. A difference file given on the command
// line, as a file manager gives one, is opened for Decode once the window is up.
#include "platform/file.h"
#include "ui/application.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::RemoveUnfinishedOutputOnInterrupt();
    QApplication application(argc, argv);
    ui::IdentifyApplication();
    const ui::TSettingsOfThisRunOnly settings;
    ui::TMainWindow Form1;
    Form1.show();
    // Qt has taken its own options out of argv; the name stays the file system's bytes.
    if (argc > 1)
        Form1.OpenDifferenceFileWhenShown(argv[1]);
    return QApplication::exec();
}
