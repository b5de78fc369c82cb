// The modal boxes and open-file dialogs the window shows, as each front end provides them.
#pragma once

#include "platform/feedback.h"

#include <optional>
#include <string>
#include <string_view>

namespace form {

// An open-file dialog's settings, kept between uses: its one filter entry, as the entry's name
// the dialog shows ("Obj Files (*.OBJ)") and the pattern it matches ("*.obj"), for each toolkit
// to spell its own way; and the path last chosen through it, which it offers again.
struct TOpenDialog
{
    std::string FilterEntry;
    std::string Pattern;
    std::string FileName;
};

class TDialogs : public platform::TFeedback
{
public:
    // The error box: the failure text with the full-stop rule applied, an error icon, OK.
    virtual void ErrorBox(std::string_view failureText) = 0;
    // Shows an open-file dialog: the chosen full path, as the file system's bytes, or nothing
    // when the user cancels.
    virtual std::optional<std::string> Execute(const TOpenDialog& dialog) = 0;
};

} // namespace form
