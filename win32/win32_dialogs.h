// The modal boxes and the open-file dialog as Windows shows them.
#pragma once

#include "form/dialogs.h"

#include <windows.h>

namespace win32 {

class TWin32Dialogs : public form::TDialogs
{
public:
    // Boxes and dialogs owned by the window, which must outlive them.
    explicit TWin32Dialogs(const HWND& owner);

    void Notice(std::string_view text) override;
    platform::TPromptAnswer OverwritePrompt(std::string_view question) override;
    void AlertBeep() override;
    void ErrorBox(std::string_view text) override;
    std::optional<std::string> Execute(const form::TOpenDialog& dialog) override;

private:
    // The window's handle exists only once the window is created, after its dialogs.
    const HWND& Owner;
};

} // namespace win32
