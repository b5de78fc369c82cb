// Dialogs for the window that record every box in order and answer from a script.
#pragma once

#include "form/dialogs.h"
#include "support/feedback_recorder.h"

#include <deque>
#include <string>
#include <vector>

class TFakeDialogs : public TFeedbackRecorder<form::TDialogs>
{
public:
    // The path each open dialog returns in turn; an empty one is Cancel.
    std::deque<std::string> ChosenFiles;
    // The folder each open dialog opened in, in turn.
    std::vector<std::string> OpenedIn;

    void ErrorBox(std::string_view text) override
    {
        Events.push_back("error " + std::string(text));
    }
    std::optional<std::string> Execute(const form::TOpenDialog& dialog) override
    {
        Events.push_back(
            "open " + dialog.FilterEntry + " " + dialog.Pattern + " at '" + dialog.FileName + "'");
        OpenedIn.push_back(dialog.InitialFolder);
        if (ChosenFiles.empty())
            return std::nullopt;
        std::string chosen = ChosenFiles.front();
        ChosenFiles.pop_front();
        if (chosen.empty())
            return std::nullopt;
        return chosen;
    }
};
