// Reads and drives the running Kelpo window from outside, through window messages, as a test
// under Wine needs it: one command per run, its findings on standard output.
//
//   drive_window state               every control: name, enabled, visible, checked, text;
//                                    the focused control
//   drive_window key Tab|Return      the key, pressed in the focused control
//   drive_window click CONTROL       presses a button or a Function item
//   drive_window menu ITEM           chooses Introduction or About Quillmesh from Help
//   drive_window box ANSWER          the message box that is up: caption, text, buttons and the
//                                    default one; answers it with OK, Yes, No or Cancel
//   drive_window open PATH           the open dialog that is up: its filters, the name it
//                                    offers, whether the read-only box shows; chooses PATH,
//                                    or cancels for an empty one; PATH is UTF-8 with %XX
//                                    escapes
//   drive_window resize WIDTH HEIGHT gives the window that outer size
//   drive_window close               closes the window
//   drive_window gone                succeeds when no Kelpo window is left
//   drive_window resources PROGRAM   the program's menu captions, version texts, manifest and
//                                    icon, from its resources
//
// Each command waits for what it needs (the window, a box, a dialog) and, after acting, until
// the window has handled the action, so that the next command sees its outcome.
#include "form/window_description.h"
#include "win32/control_windows.h"
#include "win32/resource.h"

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr auto Patience = std::chrono::seconds(30);

// The controls of the common open dialog: its filter list, its read-only box and the two forms
// of its file name field.
constexpr int FilterList = 0x470;
constexpr int ReadOnlyBox = 0x410;
constexpr int FileNameCombo = 0x47C;
constexpr int FileNameEdit = 0x480;
// The text of a message box.
constexpr int BoxText = 0xFFFF;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "drive_window: %s\n", what);
    std::exit(1);
}

std::string Utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::string bytes(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()),
        nullptr, nullptr);
    return bytes;
}

// A path given as UTF-8 with %XX escapes, so that any name passes the command line intact.
std::string Unescaped(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

std::wstring Wide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// Line breaks written so that one finding stays on one line.
std::string Escaped(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Text(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length))
        Fail("the window does not answer");
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
        SMTO_NORMAL, 10000, &copied);
    text.resize(copied);
    return Escaped(Utf8(text));
}

HWND ControlOf(HWND main, form::TControl control)
{
    const auto panel = win32::HoldingPanel(control);
    return GetDlgItem(panel ? ControlOf(main, *panel) : main, win32::ControlId(control));
}

template <typename Found>
auto WaitFor(Found found, const char* what)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto result = found())
            return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Fail(what);
}

// The window once it is shown, with its controls made.
HWND MainWindow()
{
    return WaitFor(
        [] {
            HWND main = FindWindowW(KELPO_WINDOW_CLASS, nullptr);
            return main && IsWindowVisible(main) && ControlOf(main, form::TControl::SeedFile)
                ? main
                : nullptr;
        },
        "no Kelpo window");
}

HWND NamedControl(HWND main, std::string_view name)
{
    for (const form::TControlDescription& control : form::Controls)
        if (name == control.Name)
            return ControlOf(main, control.Control);
    Fail("no such control");
}

// A posted message is handled after every message posted before it, by whichever message loop
// the window's thread is in. A new text limit posted to a field after the action shows when
// the action has been handled, or has brought up a modal box whose loop goes on.
void WaitUntilHandled(HWND main)
{
    HWND field = ControlOf(main, form::TControl::SeedFile);
    static const LPARAM token = static_cast<LPARAM>(0x40000 + (GetCurrentProcessId() & 0xFFFF));
    PostMessageW(field, EM_SETLIMITTEXT, static_cast<WPARAM>(token), 0);
    WaitFor(
        [main, field] {
            // Exit, or the close box: the window is gone.
            if (!IsWindow(main))
                return true;
            DWORD_PTR limit = 0;
            SendMessageTimeoutW(field, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 1000, &limit);
            return static_cast<LPARAM>(limit) == token;
        },
        "the window did not handle the action");
    // The field keeps no less room than it had before.
    if (IsWindow(field))
        PostMessageW(field, EM_SETLIMITTEXT, 0, 0);
}

struct TSearch
{
    HWND Owner;
    bool WantBox;
    HWND Found;
};

// The visible dialog the window owns: a message box, or the open dialog.
HWND OwnedDialog(HWND main, bool box)
{
    TSearch search{ main, box, nullptr };
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& search = *reinterpret_cast<TSearch*>(parameter);
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (std::wstring_view(className) != L"#32770" || !IsWindowVisible(window)
                || GetWindow(window, GW_OWNER) != search.Owner)
                return TRUE;
            const bool isOpenDialog = GetDlgItem(window, FilterList) != nullptr;
            if (isOpenDialog == search.WantBox)
                return TRUE;
            search.Found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// Wine keeps a menu in the process that made it, so another process reads the menu the window
// is given from the program's resources, with the rest of them.
void Resources(const char* program)
{
    HMODULE resources = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMENU menu = resources ? LoadMenuW(resources, MAKEINTRESOURCEW(KELPO_MENU)) : nullptr;
    if (!menu)
        Fail("no menu in the program");
    std::string items;
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        wchar_t caption[64] = {};
        GetMenuStringW(menu, item, caption, 64, MF_BYPOSITION);
        items += '|';
        items += Utf8(caption);
        HMENU submenu = GetSubMenu(menu, item);
        for (int entry = 0; submenu && entry < GetMenuItemCount(submenu); ++entry) {
            GetMenuStringW(submenu, entry, caption, 64, MF_BYPOSITION);
            items += '|';
            items += std::to_string(GetMenuItemID(submenu, entry));
            items += '=';
            items += Utf8(caption);
        }
    }
    std::printf("Menu%s\n", items.c_str());
    std::printf("Manifest|%d\nIcon|%d\n",
        FindResourceW(resources, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) ? 1 : 0,
        FindResourceW(resources, MAKEINTRESOURCEW(KELPO_ICON), MAKEINTRESOURCEW(14)) ? 1 : 0);

    std::wstring path = Wide(program);
    std::string version(GetFileVersionInfoSizeW(path.c_str(), nullptr), '\0');
    if (version.empty()
        || !GetFileVersionInfoW(
            path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()))
        Fail("no version in the program");
    for (const wchar_t* name :
        { L"FileDescription", L"FileVersion", L"ProductName", L"OriginalFilename" }) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (VerQueryValueW(version.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
            std::printf("%s|%s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
}

HWND FocusOf(HWND main)
{
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &thread);
    return thread.hwndFocus;
}

// A key as the window's thread gets it from the keyboard: to the focused control, through the
// message loop.
void Key(HWND main, std::string_view name)
{
    const WPARAM key = name == "Tab" ? VK_TAB : VK_RETURN;
    HWND focused = FocusOf(main);
    if (!focused)
        Fail("nothing has the focus");
    PostMessageW(focused, WM_KEYDOWN, key, 1);
    PostMessageW(focused, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    WaitUntilHandled(main);
}

void State(HWND main)
{
    std::printf("Caption|%s\n", Text(main).c_str());
    for (const form::TControlDescription& named : form::Controls) {
        const std::string name(named.Name);
        HWND control = ControlOf(main, named.Control);
        if (!control) {
            std::printf("%s|missing\n", name.c_str());
            continue;
        }
        RECT bounds;
        GetWindowRect(control, &bounds);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
        const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED
            && named.Kind == form::TControlKind::RadioItem;
        std::printf("%s|%d|%d|%d|%ld,%ld,%ld,%ld|%s\n", name.c_str(),
            IsWindowEnabled(control) ? 1 : 0, IsWindowVisible(control) ? 1 : 0, checked ? 1 : 0,
            bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
            named.Kind == form::TControlKind::ProgressBar
                ? std::to_string(SendMessageW(control, PBM_GETPOS, 0, 0)).c_str()
                : Text(control).c_str());
    }
    std::printf("Focus|%d\n", GetDlgCtrlID(FocusOf(main)));
    // The controls that show a hint: the tooltip window's tools.
    HWND hints = nullptr;
    while ((hints = FindWindowExW(nullptr, hints, TOOLTIPS_CLASSW, nullptr))
        && GetWindow(hints, GW_OWNER) != main) { }
    std::printf(
        "Hints|%d\n", hints ? static_cast<int>(SendMessageW(hints, TTM_GETTOOLCOUNT, 0, 0)) : -1);
    const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
    std::printf("ScrollBars|%d|%d\n", (style & WS_HSCROLL) ? 1 : 0, (style & WS_VSCROLL) ? 1 : 0);
    // The focus order: each tab stop from the first, as Tab would move.
    std::string order;
    HWND first = GetNextDlgTabItem(main, nullptr, FALSE);
    for (HWND stop = first; stop;) {
        order += '|';
        order += std::to_string(GetDlgCtrlID(stop));
        stop = GetNextDlgTabItem(main, stop, FALSE);
        if (stop == first)
            break;
    }
    std::printf("TabOrder%s\n", order.c_str());
}

int AnswerId(std::string_view answer)
{
    if (answer == "OK")
        return IDOK;
    if (answer == "Yes")
        return IDYES;
    if (answer == "No")
        return IDNO;
    if (answer == "Cancel")
        return IDCANCEL;
    Fail("no such answer");
}

void Box(HWND main, std::string_view answer)
{
    HWND box = WaitFor([main] { return OwnedDialog(main, true); }, "no message box");
    std::printf("Caption|%s\nText|%s\n", Text(box).c_str(), Text(GetDlgItem(box, BoxText)).c_str());
    std::string buttons;
    for (const char* name : { "OK", "Yes", "No", "Cancel" })
        if (HWND button = GetDlgItem(box, AnswerId(name)); button && IsWindowVisible(button)) {
            buttons += '|';
            buttons += name;
        }
    std::printf("Buttons%s\n", buttons.c_str());
    // The default button, which Enter presses, is the one drawn as such.
    int defaultId = 0;
    for (const char* name : { "OK", "Yes", "No", "Cancel" })
        if (HWND button = GetDlgItem(box, AnswerId(name));
            button && (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            defaultId = AnswerId(name);
    std::printf("Default|%d\n", defaultId);
    HWND button = GetDlgItem(box, AnswerId(answer));
    if (!button)
        Fail("the box has no such button");
    PostMessageW(button, BM_CLICK, 0, 0);
    WaitUntilHandled(main);
}

HWND FileNameField(HWND dialog)
{
    if (HWND combo = GetDlgItem(dialog, FileNameCombo)) {
        if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr))
            return edit;
        return combo;
    }
    return GetDlgItem(dialog, FileNameEdit);
}

void Open(HWND main, std::string_view path)
{
    HWND dialog = WaitFor([main] { return OwnedDialog(main, false); }, "no open dialog");
    HWND filters = GetDlgItem(dialog, FilterList);
    std::printf("Filter|%s\nFilters|%d\n", Text(filters).c_str(),
        static_cast<int>(SendMessageW(filters, CB_GETCOUNT, 0, 0)));
    HWND readOnly = GetDlgItem(dialog, ReadOnlyBox);
    std::printf("ReadOnlyBox|%d\n", readOnly && IsWindowVisible(readOnly) ? 1 : 0);
    HWND field = WaitFor([dialog] { return FileNameField(dialog); }, "no file name field");
    std::printf("FileName|%s\n", Text(field).c_str());
    const std::wstring wide = Wide(Unescaped(path));
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    const int button = path.empty() ? IDCANCEL : IDOK;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    // The dialog ends through its own messages before the window's handler goes on.
    WaitFor([dialog] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, "the dialog stays");
    WaitUntilHandled(main);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        Fail("no command");
    const std::string_view command = argv[1];
    if (command == "resources" && argc == 3) {
        Resources(argv[2]);
        return 0;
    }
    if (command == "gone")
        return FindWindowW(KELPO_WINDOW_CLASS, nullptr) ? 1 : 0;
    HWND main = MainWindow();
    if (command == "state") {
        WaitUntilHandled(main);
        State(main);
    } else if (command == "click" && argc == 3) {
        PostMessageW(NamedControl(main, argv[2]), BM_CLICK, 0, 0);
        WaitUntilHandled(main);
    } else if (command == "menu" && argc == 3) {
        const int item = std::string_view(argv[2]) == "About1" ? ID_ABOUT1 : ID_INSTRUCTIONS1;
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(item, 0), 0);
        WaitUntilHandled(main);
    } else if (command == "box" && argc == 3) {
        Box(main, argv[2]);
    } else if (command == "open" && argc == 3) {
        Open(main, argv[2]);
    } else if (command == "resize" && argc == 4) {
        SetWindowPos(main, nullptr, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        WaitUntilHandled(main);
    } else if (command == "key" && argc == 3) {
        Key(main, argv[2]);
    } else if (command == "close") {
        PostMessageW(main, WM_CLOSE, 0, 0);
    } else {
        Fail("unknown command");
    }
    std::fflush(stdout);
    return 0;
}
