// Starts Quillmesh Kelpo: one window, no command line, no settings.
#include "platform/file.h"
#include "ui/KelpoMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::RemoveUnfinishedOutputOnInterrupt();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelpo101"));
    ui::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
