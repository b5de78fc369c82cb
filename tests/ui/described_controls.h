// The window's description as the Qt window's tests read it.
#pragma once

#include "form/window_description.h"

#include <algorithm>
#include <vector>

// The Qt widget class that shows a control of the kind.

inline const char* QtClassOf(form::TControlKind kind)
{
    switch (kind) {
    case form::TControlKind::Label:
    case form::TControlKind::Image:
        return "QLabel";
    case form::TControlKind::Field:
        return "QLineEdit";
    case form::TControlKind::PushButton:
        return "QPushButton";
    case form::TControlKind::GroupBox:
        return "QGroupBox";
    case form::TControlKind::RadioItem:
        return "QRadioButton";
    case form::TControlKind::Panel:
        return "QFrame";
    case form::TControlKind::ProgressBar:
        break;
    }
    return "QProgressBar";
}

// The described controls of one kind.
inline std::vector<const form::TControlDescription*> ControlsOfKind(form::TControlKind kind)
{
    std::vector<const form::TControlDescription*> controls;
    for (const auto& control : form::Controls)
        if (control.Kind == kind)
            controls.push_back(&control);
    return controls;
}

// The controls Tab visits, in the order it visits them.
inline std::vector<const form::TControlDescription*> TabStops()
{
    std::vector<const form::TControlDescription*> stops;
    for (const form::TControl control : form::TabOrder())
        stops.push_back(&form::Describe(control));
    return stops;
}
