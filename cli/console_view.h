// The conversion run's progress on the command line: a bar on standard error, if any.
#pragma once

#include "engine/conversion.h"

#include <cstdint>
#include <string>

namespace cli {

// Runs over at most this many input bytes end too soon for a bar to be worth watching.
inline constexpr std::uintmax_t ProgressBarThreshold = 4 * 1024 * 1024;

// Whether a run over this many input bytes draws a bar: only above the threshold and only when
// standard error is a terminal, so that logs and pipes never receive one.
bool WantsProgressBar(std::uintmax_t inputBytes);

// The bar's line for a terminal of that many columns: as wide as the terminal but for its last
// column, so that it never wraps; the bar itself at least one character wide.
std::string ProgressLine(int percent, int columns);

class TConsoleView : public engine::TRunProgress
{
public:
    explicit TConsoleView(bool drawsProgress);
    // Clears a line that a run left, before anything else is printed.
    ~TConsoleView() override;
    TConsoleView(const TConsoleView&) = delete;
    TConsoleView& operator=(const TConsoleView&) = delete;

    // Hiding clears the bar's line.
    void ShowProgress(bool visible) override;
    // Redraws the bar in place, at the terminal's width then, when the percentage or the width
    // differs from the one shown.
    void SetProgress(int percent) override;
    // Says so while the output goes to the disk, which can take the longest on a slow one.
    void WritingToDisk() override;

private:
    void Draw(const std::string& line, int columns);
    void ClearLine();

    bool DrawsProgress;
    int ShownPercent = -1;
    std::size_t ShownLength = 0;
};

} // namespace cli
