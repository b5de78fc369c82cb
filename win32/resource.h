// The identifiers of the window's menu items and resources, shared by the resource script, the
// window and the tests that drive it; the controls' are in control_windows.h.
#pragma once

#define KELPO_ICON 1
#define KELPO_MENU 100
#define KELPO_LOGO_BITMAP 101
#define KELPO_UP_ARROWS_BITMAP 102
#define KELPO_DOWN_ARROWS_BITMAP 103

#define ID_INSTRUCTIONS1 300
#define ID_ABOUT1 301

// The window class of the main window, by which a test finds it.
#define KELPO_WINDOW_CLASS L"TForm1"
