// The modal boxes and open-file dialogs the window shows, as each front end provides them.
#pragma once

#include "platform/feedback.h"

#include <optional>
#include <string>
#include <string_view>

namespace form {

// The boxes' captions: the program's title on notices and error boxes, and the overwrite
// question's own.
inline constexpr std::string_view ApplicationTitle = "Kelpo101";
inline constexpr std::string_view OverwritePromptCaption = "Warning";

// An open-file dialog's settings, kept between uses: its one filter entry, as the entry's name
// the dialog shows ("Obj Files (*.OBJ)") and the pattern it matches ("*.obj"), for each toolkit
// to spell its own way; the path last chosen through it, which it offers again, while that lies
// in the folder it opens in; and that folder, where the user last found a file ("" for one of
// the toolkit's choosing).
struct TOpenDialog
{
    std::string FilterEntry;
    std::string Pattern;
    std::string FileName;
    std::string InitialFolder;
};

class TDialogs : public platform::TFeedback
{
public:
    // The error box: the text as ErrorBoxText gives it, an error icon, OK.
    virtual void ErrorBox(std::string_view text) = 0;
    // Shows an open-file dialog: the chosen full path, as the file system's bytes, or nothing
    // when the user cancels.
    virtual std::optional<std::string> Execute(const TOpenDialog& dialog) = 0;
};

// The failure text as the error box shows it: a full stop is appended when the text's last
// character has a code above that of the full stop, so "File not found" ends with one and
// "Disk full." or "(see log)" are left alone.
std::string ErrorBoxText(std::string_view failureText);

} // namespace form
