// Dialogs for the window that record every box in order and answer from a script.
#pragma once

#include "platform/failure.h"
#include "ui/dialogs.h"

#include <deque>
#include <string>
#include <vector>

class TFakeDialogs : public ui::TDialogs
{
public:
    std::vector<std::string> Events;
    std::deque<platform::TPromptAnswer> PromptAnswers;
    // The path each open dialog returns in turn; an empty one is Cancel.
    std::deque<QString> ChosenFiles;

    void Notice(std::string_view text) override { Events.push_back("notice " + std::string(text)); }
    platform::TPromptAnswer OverwritePrompt(std::string_view question) override
    {
        Events.push_back("prompt " + std::string(question));
        if (PromptAnswers.empty())
            return platform::TPromptAnswer::Cancel;
        const auto answer = PromptAnswers.front();
        PromptAnswers.pop_front();
        return answer;
    }
    void AlertBeep() override { Events.push_back("beep"); }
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
