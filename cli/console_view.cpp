// The console view: a carriage-return progress bar on standard error.
#include "cli/console_view.h"

#include "platform/console.h"

#include <algorithm>

namespace cli {
namespace {

// Where no width can be learnt, the classic terminal's.
constexpr int DefaultColumns = 80;
constexpr std::string_view WritingText = "writing to the disk...";

int Columns() { return platform::StandardErrorColumns().value_or(DefaultColumns); }

} // namespace

bool WantsProgressBar(std::uintmax_t inputBytes)
{
    return inputBytes > ProgressBarThreshold && platform::StandardErrorIsTerminal();
}

std::string ProgressLine(int percent, int columns)
{
    // "[", the bar, "] ", three digits and "%".
    const int barWidth = std::max(1, columns - 1 - 7);
    const int filled = percent * barWidth / 100;
    std::string digits = std::to_string(percent);
    digits.insert(0, 3 - std::min<std::size_t>(3, digits.size()), ' ');
    return "[" + std::string(filled, '#') + std::string(barWidth - filled, ' ') + "] " + digits
        + "%";
}

TConsoleView::TConsoleView(bool drawsProgress)
    : DrawsProgress(drawsProgress)
{ }

TConsoleView::~TConsoleView() { ClearLine(); }

void TConsoleView::ShowProgress(bool visible)
{
    if (!visible)
        ClearLine();
}

void TConsoleView::SetProgress(int percent)
{
    if (!DrawsProgress)
        return;
    const int columns = Columns();
    const std::string line = ProgressLine(percent, columns);
    if (percent == ShownPercent && line.size() == ShownLength)
        return;
    ShownPercent = percent;
    Draw(line, columns);
}

void TConsoleView::WritingToDisk()
{
    if (!DrawsProgress)
        return;
    ShownPercent = -1;
    const int columns = Columns();
    Draw(std::string(WritingText.substr(0, static_cast<std::size_t>(std::max(1, columns - 1)))),
        columns);
}

// Over what was shown, which a shorter line would leave half-visible, but never into the last
// column, where the terminal would wrap.
void TConsoleView::Draw(const std::string& line, int columns)
{
    const std::size_t covered = std::clamp(
        ShownLength, line.size(), std::max(line.size(), static_cast<std::size_t>(columns - 1)));
    platform::WriteText(
        platform::TStandardStream::Error, "\r" + line + std::string(covered - line.size(), ' '));
    ShownLength = line.size();
}

void TConsoleView::ClearLine()
{
    if (ShownLength == 0)
        return;
    platform::WriteText(
        platform::TStandardStream::Error, "\r" + std::string(ShownLength, ' ') + "\r");
    ShownLength = 0;
    ShownPercent = -1;
}

} // namespace cli
