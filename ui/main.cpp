// Starts Quillmesh Kelpo: one window, no settings on disk. Files given on the command line, as a
// file manager gives them, are chosen once the window is up; --help and --version print and end.
#include "form/start_arguments.h"
#include "platform/file.h"
#include "ui/application.h"
#include "ui/main_window.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

namespace {

// The arguments after the program's name, as the file system's bytes.
form::TStartRequest ReadStartArguments(int argc, char* argv[])
{
    return form::ReadStartArguments(std::vector<std::string>(argv + 1, argv + argc), false);
}

int Print(const form::TStartText& text)
{
    std::fputs(text.Text.c_str(), text.Failure ? stderr : stdout);
    return text.Failure ? 2 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Help and version need no display. Qt's own options are known only once it has taken them
    // out of argv, so a failure waits for that.
    const form::TStartRequest beforeQt = ReadStartArguments(argc, argv);
    if (const auto* text = std::get_if<form::TStartText>(&beforeQt); text && !text->Failure)
        return Print(*text);
    platform::RemoveUnfinishedOutputOnInterrupt(
        platform::TInterruptDuringCommit::EndsOnceCommitted);
    QApplication application(argc, argv);
    const form::TStartRequest request = ReadStartArguments(argc, argv);
    if (const auto* text = std::get_if<form::TStartText>(&request))
        return Print(*text);
    ui::IdentifyApplication();
    const ui::TSettingsOfThisRunOnly settings;
    ui::TMainWindow Form1;
    Form1.show();
    Form1.OpenStartFilesWhenShown(std::get<form::TStartFiles>(request));
    return QApplication::exec();
}
