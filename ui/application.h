// The program as the desktop knows it: its title, its desktop entry and its icon.
#pragma once

namespace ui {

// Once the application object exists: the boxes' caption, the desktop entry's name as the app id
// by which Wayland compositors, docks and task bars match the windows to the entry, and Kelpo's
// icon, at every size the build renders, on every window.
void IdentifyApplication();

} // namespace ui
