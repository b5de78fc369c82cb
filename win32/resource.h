// The identifiers of the window's menu items and resources, shared by the resource script, the
// window and the tests that drive it; the controls' are in control_windows.h.
#pragma once

#define KELPO_ICON 1
#define KELPO_MENU 100

// The images, as PNG: each made for every scale of KELPO_IMAGE_SCALES, where the one for P % has
// the image's id plus P (1150 is the logo at 150 %).
#define KELPO_LOGO_IMAGE 1000
#define KELPO_UP_ARROWS_IMAGE 2000
#define KELPO_DOWN_ARROWS_IMAGE 3000
#define KELPO_LOGO_FOR_DARK_IMAGE 4000

// The menu items of the description, by their names there.
#define ID_Instructions1 300
#define ID_About1 301

// The window class of the main window, by which a test finds it.
#define KELPO_WINDOW_CLASS L"TForm1"
