// Times the Qt window's Convert: the real window, offscreen, given the seed and the figure
// through its dialogs as a user chooses them, then Convert clicked. Prints the seconds Convert
// took; the difference file is written beside the figure, replacing one that is there.
//   window_convert SEED FIGURE
#include "form/dialogs.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

namespace {

// Answers the open dialogs with the given paths in turn and every question with Yes.
class TScriptedDialogs : public form::TDialogs
{
public:
    std::deque<std::string> Files;
    std::string LastNotice;

    void Notice(std::string_view text) override { LastNotice = text; }
    platform::TPromptAnswer OverwritePrompt(std::string_view) override
    {
        return platform::TPromptAnswer::Yes;
    }
    void AlertBeep() override { }
    void ErrorBox(std::string_view text) override { LastNotice = text; }
    std::optional<std::string> Execute(const form::TOpenDialog&) override
    {
        if (Files.empty())
            return std::nullopt;
        std::string chosen = Files.front();
        Files.pop_front();
        return chosen;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_convert SEED FIGURE\n");
        return 2;
    }
    TScriptedDialogs dialogs;
    dialogs.Files = { argv[1], argv[2] };
    ui::TMainWindow window(dialogs);
    window.show();
    window.findChild<QRadioButton*>("EncodeItem")->click();
    window.findChild<QPushButton*>("SeedButton")->click();
    window.findChild<QPushButton*>("TransferButton")->click();

    const auto start = std::chrono::steady_clock::now();
    window.findChild<QPushButton*>("ConvertButton")->click();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (dialogs.LastNotice != "Conversion Complete") {
        std::fprintf(stderr, "window_convert: %s\n", dialogs.LastNotice.c_str());
        return 1;
    }
    std::printf("%.6f\n", took.count());
    return 0;
}
