// Where the Windows window makes each control of the window's description: its id, and the
// window that holds it. Shared by the window and the test program that drives it.
#pragma once

#include "form/window_description.h"

#include <optional>

namespace win32 {

inline constexpr int FirstControlId = 200;

// The control's place in the description, counted from FirstControlId.
constexpr int ControlId(form::TControl control)
{
    return FirstControlId + static_cast<int>(control);
}

// The panel whose window holds the control, or none for the main window. A group box holds no
// windows, as in every Windows dialog: its items lie beside it, in its container.
constexpr std::optional<form::TControl> HoldingPanel(form::TControl control)
{
    std::optional<form::TControl> container = form::Describe(control).Container;
    while (container && form::Describe(*container).Kind == form::TControlKind::GroupBox)
        container = form::Describe(*container).Container;
    return container;
}

// The control's bounds in the client area of the window that holds it.
constexpr form::TBounds PlaceInWindow(form::TControl control)
{
    form::TBounds place = form::Describe(control).Bounds;
    for (auto container = form::Describe(control).Container; container != HoldingPanel(control);
         container = form::Describe(*container).Container) {
        place.Left += form::Describe(*container).Bounds.Left;
        place.Top += form::Describe(*container).Bounds.Top;
    }
    return place;
}

} // namespace win32
