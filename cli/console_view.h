// The conversion run's progress on the command line: a bar on standard error, if any.
#pragma once

#include "engine/conversion.h"

#include <cstdint>

namespace cli {

// Runs over at most this many input bytes end too soon for a bar to be worth watching.
inline constexpr std::uintmax_t ProgressBarThreshold = 4 * 1024 * 1024;

// Whether a run over this many input bytes draws a bar: only above the threshold and only when
// standard error is a terminal, so that logs and pipes never receive one.
bool WantsProgressBar(std::uintmax_t inputBytes);

class TConsoleView : public engine::TRunProgress
{
public:
    explicit TConsoleView(bool drawsProgress);
    // Clears a bar that a failed run left on the line, before the failure is printed.
    ~TConsoleView() override;
    TConsoleView(const TConsoleView&) = delete;
    TConsoleView& operator=(const TConsoleView&) = delete;

    // Hiding clears the bar's line.
    void ShowProgress(bool visible) override;
    // Redraws the bar when the percentage differs from the one shown.
    void SetProgress(int percent) override;

private:
    void ClearBar();

    bool DrawsProgress;
    int ShownPercent = -1;
};

} // namespace cli
