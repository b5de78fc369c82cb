// The rules of the window's description.
#include "form/window_description.h"

#include <algorithm>
#include <cmath>

namespace form {
namespace {

// White on the background must reach this contrast ratio to be read with ease.
constexpr double ReadableContrast = 3.0;

double RelativeLuminance(TColour colour)
{
    const auto channel = [](int value) {
        const double level = value / 255.0;
        return level <= 0.03928 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red) + 0.7152 * channel(colour.Green)
        + 0.0722 * channel(colour.Blue);
}

double ContrastRatio(TColour a, TColour b)
{
    const double lighter = std::max(RelativeLuminance(a), RelativeLuminance(b));
    const double darker = std::min(RelativeLuminance(a), RelativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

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
    if (description.Hint.empty() && description.Container)
        return ShownHint(*description.Container);
    return description.Hint;
}

std::string_view AccessibleNameOf(TControl control)
{
    const TControlDescription& description = Describe(control);
    return description.AccessibleName.empty() ? description.Caption : description.AccessibleName;
}

TColour WindowBackground(TColour dialogColour)
{
    return ContrastRatio(TitleColour, dialogColour) < ReadableContrast ? ClassicDialogGrey
                                                                       : dialogColour;
}

} // namespace form
