// The modal boxes and file dialogs the window shows, behind an interface that tests answer.
#pragma once

#include "platform/feedback.h"

#include <QString>

#include <optional>
#include <string_view>

namespace ui {

// An open-file dialog's settings, kept between uses: its one filter entry, "Name (patterns)",
// whose patterns the dialog does not show, and the path last chosen through it, which it
// offers again.
struct TOpenDialog
{
    QString Filter;
    QString FileName;
};

class TDialogs : public platform::TFeedback
{
public:
    // The error box: the failure text with the full-stop rule applied, an error icon, OK.
    virtual void ErrorBox(std::string_view failureText) = 0;
    // Shows an open-file dialog; the chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> Execute(const TOpenDialog& dialog) = 0;
};

} // namespace ui
