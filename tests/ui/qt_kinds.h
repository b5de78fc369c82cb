// The Qt widget class that shows a control of each kind of the window's description.
#pragma once

#include "form/window_description.h"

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
