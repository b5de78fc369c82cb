// The modal boxes and file dialogs as Qt shows them.
#pragma once

#include "form/dialogs.h"

class QWidget;

namespace ui {

class TQtDialogs : public form::TDialogs
{
public:
    // Boxes are centred over the owner and block it while they are open.
    explicit TQtDialogs(QWidget* owner);

    void Notice(std::string_view text) override;
    platform::TPromptAnswer OverwritePrompt(std::string_view question) override;
    void AlertBeep() override;
    void ErrorBox(std::string_view text) override;
    std::optional<std::string> Execute(const form::TOpenDialog& dialog) override;

private:
    QWidget* Owner;
};

} // namespace ui
