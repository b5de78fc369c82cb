// Starts Quillmesh Kelpo: one window, no command line, no settings.
#include "platform/file.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::RemoveUnfinishedOutputOnInterrupt();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelpo101"));
    ui::TMainWindow Form1;
    Form1.show();
    return QApplication::exec();
}
