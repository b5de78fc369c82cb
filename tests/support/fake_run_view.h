// A run view that records every call in order.
#pragma once

#include "engine/conversion.h"
#include "support/feedback_recorder.h"

#include <functional>

class TFakeRunView : public TFeedbackRecorder<engine::TRunView>
{
public:
    // Runs at every step of the progress, for what a test does to the files while a run is under
    // way.
    std::function<void(int percent)> DuringRun;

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
        if (DuringRun)
            DuringRun(percent);
    }

private:
    bool ProgressVisible = false;
};
