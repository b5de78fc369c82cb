// The modal boxes and the open-file dialog as Windows shows them.
#include "win32/win32_dialogs.h"

#include "win32/control_text.h"

#include <commdlg.h>

#include <vector>

namespace win32 {
namespace {

// A sound type Windows has no sound for, so that it plays the system's default sound, the alert.
constexpr UINT AlertSound = 0xFFFFFFFA;

// Room for the longest path the wide functions take.
constexpr std::size_t PathRoom = 32768;

} // namespace

TWin32Dialogs::TWin32Dialogs(const HWND& owner)
    : Owner(owner)
{ }

void TWin32Dialogs::Notice(std::string_view text)
{
    MessageBoxW(Owner, ToWide(text).c_str(), ToWide(form::ApplicationTitle).c_str(), MB_OK);
}

platform::TPromptAnswer TWin32Dialogs::OverwritePrompt(std::string_view question)
{
    const int answer
        = MessageBoxW(Owner, ToWide(question).c_str(), ToWide(form::OverwritePromptCaption).c_str(),
            MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
    switch (answer) {
    case IDYES:
        return platform::TPromptAnswer::Yes;
    case IDNO:
        return platform::TPromptAnswer::No;
    default:
        return platform::TPromptAnswer::Cancel;
    }
}

void TWin32Dialogs::AlertBeep() { MessageBeep(AlertSound); }

void TWin32Dialogs::ErrorBox(std::string_view text)
{
    MessageBoxW(
        Owner, ToWide(text).c_str(), ToWide(form::ApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
}

std::optional<std::string> TWin32Dialogs::Execute(const form::TOpenDialog& dialog)
{
    // "Name\0pattern\0\0": one entry.
    std::wstring filter = ToWide(dialog.FilterEntry);
    filter += L'\0';
    filter += ToWide(dialog.Pattern);
    filter += L'\0';
    std::vector<wchar_t> fileName(PathRoom, L'\0');
    const std::wstring offered = ToWide(dialog.FileName);
    if (offered.size() < PathRoom)
        offered.copy(fileName.data(), offered.size());

    // Without a folder the dialog picks its own.
    const std::wstring initialFolder = ToWide(dialog.InitialFolder);

    OPENFILENAMEW settings{};
    settings.lStructSize = sizeof settings;
    settings.hwndOwner = Owner;
    settings.lpstrFilter = filter.c_str();
    settings.nFilterIndex = 1;
    settings.lpstrFile = fileName.data();
    settings.nMaxFile = static_cast<DWORD>(fileName.size());
    settings.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    // The chosen file need not exist: a missing one fails when it is opened, with its name.
    // The program's folder stays where it was.
    settings.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&settings))
        return std::nullopt;
    return FromWide(fileName.data());
}

} // namespace win32
