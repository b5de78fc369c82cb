// Notices, prompts and beeps recorded in order, with prompts answered from a script.
#pragma once

#include "platform/feedback.h"

#include <deque>
#include <string>
#include <vector>

template <typename TInterface>
class TFeedbackRecorder : public TInterface
{
public:
    std::vector<std::string> Events;
    // Answers for the prompts in turn; once they run out, Cancel.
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
};
