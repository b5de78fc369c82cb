// A run view and feedback that record every call in order and answer prompts from a script.
#pragma once

#include "engine/conversion.h"

#include <deque>
#include <string>
#include <vector>

class TFakeRunView : public engine::TRunView
{
public:
    std::vector<std::string> Events;
    std::deque<platform::TPromptAnswer> PromptAnswers;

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
    void HideArrows() override { Events.push_back("hide-arrows"); }
    void DisableConvert() override { Events.push_back("disable-convert"); }
    // Records changes of visibility only, as a progress bar shows them.
    void ShowProgress(bool visible) override
    {
        if (visible != ProgressVisible)
            Events.push_back(visible ? "show-progress" : "hide-progress");
        ProgressVisible = visible;
    }
    void SetProgress(int percent) override
    {
        Events.push_back("progress " + std::to_string(percent));
    }

private:
    bool ProgressVisible = false;
};
