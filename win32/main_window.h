// The main window on Windows: the controls of the window's description made as native controls,
// shown as the form says and passing every event on to the form's handler of the same name.
#pragma once

#include "form/KelpoMain.h"
#include "form/window_colours.h"
#include "form/window_description.h"
#include "win32/win32_dialogs.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

class TMainWindow : public form::TFormView
{
public:
    // Creates the window, hidden, with its boxes and dialogs owned by it.
    explicit TMainWindow(HINSTANCE instance);
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    void Show(int showCommand);
    // Moves the focus with Tab and the arrows and presses the focused button with Enter, as in
    // a dialog; true when the message was such a key and is handled.
    bool HandleDialogKey(MSG& message);
    // Started with files: hands them to the form once the window is up, so that its boxes come
    // up over the window.
    void OpenStartFilesWhenShown(form::TStartFiles files);

    void ShowText(form::TField field, const std::string& text) override;
    void SetEnabled(form::TButton button, bool enabled) override;
    void SetVisible(form::TIndicator indicator, bool visible) override;
    void SetProgress(int percent) override;
    form::TFunctionItem SelectedFunction() const override;
    void SelectFunction(form::TFunctionItem item) override;
    std::optional<form::TControl> FocusedControl() const override;
    void Focus(form::TControl control) override;
    void Close() override;

private:
    static LRESULT CALLBACK WindowProcedure(
        HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void ApplyScale();
    SIZE SizeAtScale(SIZE scaled, int dotsPerInch) const;
    void ShowHint(HWND control, std::string_view hint, bool shown);
    void Command(int id, int notification);
    LRESULT ControlColour(HDC context, HWND control);
    void DrawImage(const DRAWITEMSTRUCT& item);
    void FilesDropped(HDROP drop);
    std::optional<form::TControl> ControlAt(POINT at) const;
    void UpdateScrollBars();
    void Scroll(int bar, int request);
    void ScrollTo(int x, int y);
    HWND Control(form::TControl control) const;

    HINSTANCE Instance;
    HWND Window = nullptr;
    std::array<HWND, std::size(form::Controls)> Controls{};
    HWND Hints = nullptr;
    HWND LastFocus = nullptr;
    // What everything is drawn at: the dots per inch of the monitor the window is on.
    int DotsPerInch = form::DesignDotsPerInch;
    HFONT FormFont = nullptr;
    HFONT TitleFont = nullptr;
    HICON SmallIcon = nullptr;
    form::TWindowColours Colours{};
    HBRUSH Background = nullptr;
    HBITMAP Logo = nullptr;
    HBITMAP UpArrers = nullptr;
    HBITMAP DnArrers = nullptr;
    // In pixels of the screen.
    int ScrollX = 0;
    int ScrollY = 0;
    form::TStartFiles StartFiles;
    TWin32Dialogs Dialogs{ Window };
    form::TForm1 Form{ *this, Dialogs };
};

} // namespace win32
