// The rules of the window's description.
#include "form/window_description.h"

#include <algorithm>

namespace form {

// Answers the front ends' questions about the Controls table: tab order, which control shows a
// field, button or indicator, what hint or name it has, and how a caption breaks into lines. The
// lookups go through Describe, which indexes the table by enumerator, and nothing here changes any
// state. The tab order leaves out controls at position 0 and sorts pointers into the table by
// TabPosition, so the order of the table's entries need not match it.
std::vector<TControl> TabOrder()
{
    std::vector<const TControlDescription*> stops;
    for (const TControlDescription& control : Controls)
        if (control.TabPosition > 0)
            stops.push_back(&control);
    std::ranges::sort(stops, {}, &TControlDescription::TabPosition);
    std::vector<TControl> order;
    for (const TControlDescription* stop : stops)
        order.push_back(stop->Control);
    return order;
}

TControl ControlOf(TField field)
{
    switch (field) {
    case TField::SeedFile:
        return TControl::SeedFile;
    case TField::NewFile:
        return TControl::NewFile;
    case TField::DiffFile:
        return TControl::DiffFile;
    case TField::Originalseed:
        // The last enumerator leaves the switch for the return below it, so every path returns a
        // control.
        break;
    }
    return TControl::Originalseed;
}

TControl ControlOf(TButton button)
{
    switch (button) {
    case TButton::TransferButton:
        return TControl::TransferButton;
    case TButton::DifferenceButton:
        return TControl::DifferenceButton;
    case TButton::ConvertButton:
        break;
    }
    return TControl::ConvertButton;
}

TControl ControlOf(TIndicator indicator)
{
    switch (indicator) {
    case TIndicator::UpArrers:
        return TControl::UpArrers;
    case TIndicator::DnArrers:
        return TControl::DnArrers;
    case TIndicator::ProgressBar1:
        break;
    }
    return TControl::ProgressBar1;
}

std::string_view ShownHint(TControl control)
{
    const TControlDescription& description = Describe(control);
    // Climbs until a hint is found or no container is left: EncodeItem shows the hint of
    // Functiongroup, while UpArrers, with neither, gives an empty one.
    if (description.Hint.empty() && description.Container)
        return ShownHint(*description.Container);
    return description.Hint;
}

std::string_view AccessibleNameOf(TControl control)
{
    const TControlDescription& description = Describe(control);
    return description.AccessibleName.empty() ? description.Caption : description.AccessibleName;
}

std::string WrappedCaption(
    std::string_view caption, int room, const std::function<int(std::string_view)>& width)
{
    std::string wrapped;
    std::size_t lineBegins = 0;
    for (std::size_t at = 0; at <= caption.size();) {
        const std::size_t wordEnds = std::min(caption.find(' ', at), caption.size());
        const std::string_view word = caption.substr(at, wordEnds - at);
        // Only the current line is measured, from lineBegins on. At one unit a character and a
        // room of 12, "Difference File" measures 15, so "File" starts a new line and lineBegins
        // becomes 11.
        const std::string joined = wrapped.substr(lineBegins) + " " + std::string(word);
        if (wrapped.empty()) {
            wrapped = word;
        } else if (width(joined) <= room) {
            wrapped += " " + std::string(word);
        } else {
            wrapped += "\n";
            lineBegins = wrapped.size();
            wrapped += word;
        }
        // Steps over the space. After the last word this is one past the size, which ends the
        // loop.
        at = wordEnds + 1;
    }
    return wrapped;
}

} // namespace form
