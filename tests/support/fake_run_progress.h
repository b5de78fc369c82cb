// A run's progress, recorded call by call in order.
#pragma once

#include "engine/conversion.h"

#include <functional>
#include <string>
#include <vector>

class TFakeRunProgress : public engine::TRunProgress
{
public:
    std::vector<std::string> Events;
    // Runs at every step of the progress, for what a test does to the files while a run is under
    // way.
    std::function<void(int percent)> DuringRun;

    void ConversionBegins() override { Events.push_back("begins"); }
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
