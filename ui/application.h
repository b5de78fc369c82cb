// The program as the desktop knows it: its title, its desktop entry and its icon; and no
// settings of its own on disk.
#pragma once

#include <QTemporaryDir>

namespace ui {

// Once the application object exists: the boxes' caption, the desktop entry's name as the app id
// by which Wayland compositors, docks and task bars match the windows to the entry, and Kelpo's
// icon, at every size the build renders, on every window.
void IdentifyApplication();

// Qt keeps settings of its own, its file dialog's folders, history and column widths among
// them, in the user's QtProject.conf. While this lives they go to a folder of its own instead,
// removed with it: the window keeps no state on disk, and no dialog brings back one of another
// run's.
class TSettingsOfThisRunOnly
{
public:
    TSettingsOfThisRunOnly();

private:
    QTemporaryDir Folder;
};

} // namespace ui
