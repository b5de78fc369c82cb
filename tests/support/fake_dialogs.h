// Dialogs for the window that record every box in order and answer from a script.
#pragma once

#include "platform/failure.h"
#include "support/feedback_recorder.h"
#include "ui/dialogs.h"

#include <deque>

class TFakeDialogs : public TFeedbackRecorder<ui::TDialogs>
{
public:
    // The path each open dialog returns in turn; an empty one is Cancel.
    std::deque<QString> ChosenFiles;

    void ErrorBox(std::string_view failureText) override
    {
        Events.push_back("error " + platform::ErrorBoxText(failureText));
    }
    std::optional<QString> Execute(const ui::TOpenDialog& dialog) override
    {
        Events.push_back(
            "open " + dialog.Filter.toStdString() + " at '" + dialog.FileName.toStdString() + "'");
        if (ChosenFiles.empty())
            return std::nullopt;
        const QString chosen = ChosenFiles.front();
        ChosenFiles.pop_front();
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }
};
