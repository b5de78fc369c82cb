// The console view: a carriage-return progress bar on standard error.
#include "cli/console_view.h"

#include "platform/console.h"

#include <iomanip>
#include <iostream>

namespace cli {
namespace {

constexpr int BarWidth = 40;
// "[", the bar, "] ", three digits and "%".
constexpr int LineWidth = BarWidth + 7;

} // namespace

bool WantsProgressBar(std::uintmax_t inputBytes)
{
    return inputBytes > ProgressBarThreshold && platform::StandardErrorIsTerminal();
}

TConsoleView::TConsoleView(bool drawsProgress)
    : DrawsProgress(drawsProgress)
{ }

TConsoleView::~TConsoleView() { ClearBar(); }

void TConsoleView::ShowProgress(bool visible)
{
    if (!visible)
        ClearBar();
}

void TConsoleView::SetProgress(int percent)
{
    if (!DrawsProgress || percent == ShownPercent)
        return;
    ShownPercent = percent;
    const int filled = percent * BarWidth / 100;
    std::cerr << "\r[" << std::string(filled, '#') << std::string(BarWidth - filled, ' ') << "] "
              << std::setw(3) << percent << '%' << std::flush;
}

void TConsoleView::ClearBar()
{
    if (ShownPercent < 0)
        return;
    ShownPercent = -1;
    std::cerr << '\r' << std::string(LineWidth, ' ') << '\r' << std::flush;
}

} // namespace cli
