// Reads and drives the running Kelpo window from outside, through window messages, as a test
// under Wine needs it: one command per run, its findings on standard output.
//
//   drive_window state               every control: name, enabled, visible, checked, text;
//                                    the focused control, the screen's dots per inch, the client
//                                    area, what the fonts need at that scale, the fields' labels;
//                                    the window's frame and the free area of its monitor
//   drive_window key Tab|ShiftTab|Return
//                                    the key, pressed in the focused control
//   drive_window mnemonic KEY        Alt and the key, as typed: whether a menu opened; Escape
//                                    then closes it
//   drive_window click CONTROL       presses a button or a Function item
//   drive_window menu ITEM           chooses Introduction or About Quillmesh from Help
//   drive_window box ANSWER          the message box that is up: caption, text, buttons and the
//                                    default one; answers it with OK, Yes, No or Cancel, or with
//                                    the Escape key
//   drive_window open PATH           the open dialog that is up: its filters, the name it
//                                    offers, whether the read-only box shows; chooses PATH,
//                                    or cancels for an empty one; PATH is UTF-8 with %XX
//                                    escapes
//   drive_window resize WIDTH HEIGHT gives the window that outer size
//   drive_window scroll start|end    scrolls the window to its top left or its bottom right
//   drive_window close               closes the window
//   drive_window gone                succeeds when no Kelpo window is left
//   drive_window resources PROGRAM   the program's menu captions, version texts, manifest with
//                                    its screen-scale settings, icon sizes and image sizes at
//                                    each scale, from its resources
//   drive_window places              where the window makes each control of its description,
//                                    at 100 %: in the client area of the window that holds it
//
// Each command waits for what it needs (the window, a box, a dialog) and, after acting, until
// the window has handled the action, so that the next command sees its outcome.
#include "form/window_description.h"
#include "helper_text.h"
#include "win32/control_windows.h"
#include "win32/resource.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "drive_window: %s\n", what);
    std::exit(1);
}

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
constexpr int ImageScales[] = { KELPO_IMAGE_SCALES };

std::wstring WideText(HWND window) { return TextOrFail(window, "the window does not answer"); }

std::string Text(HWND window) { return Escaped(Utf8(WideText(window))); }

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

// The types of resource read here, as the resource script names them.
constexpr int RcData = 10;
constexpr int GroupIcon = 14;
constexpr int Manifest = 24;

// The bytes of a resource of the program, or none.
std::string_view Resource(HMODULE program, int id, int type)
{
    HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
    if (!loaded)
        return {};
    return { static_cast<const char*>(LockResource(loaded)), SizeofResource(program, found) };
}

// The text of the manifest's element of that name.
std::string ElementText(std::string_view manifest, std::string_view element)
{
    std::string tag(1, '<');
    tag += element;
    tag += ' ';
    const std::size_t opening = manifest.find(tag);
    const std::size_t begins = manifest.find('>', opening);
    const std::size_t ends = manifest.find('<', begins);
    if (opening == std::string_view::npos || ends == std::string_view::npos)
        return {};
    return std::string(manifest.substr(begins + 1, ends - begins - 1));
}

// The sizes an icon is drawn in, from its group's entries (0 stands for 256).
std::string IconSizes(std::string_view group)
{
    // The group: reserved, type and count, 16-bit each; then 14 bytes per entry, width first.
    if (group.size() < 6)
        return "0";
    const int count
        = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    std::vector<int> sizes;
    for (int entry = 0; entry < count && 6 + 14 * (entry + 1) <= static_cast<int>(group.size());
         ++entry) {
        const int width = static_cast<unsigned char>(group[6 + 14 * entry]);
        sizes.push_back(width == 0 ? 256 : width);
    }
    std::ranges::sort(sizes);
    std::string listed;
    for (const int size : sizes) {
        if (!listed.empty())
            listed += ',';
        listed += std::to_string(size);
    }
    return listed;
}

// A PNG's width and height, from its header.
std::string PngSize(std::string_view png)
{
    if (png.size() < 24 || png.substr(1, 3) != "PNG")
        return "none";
    const auto number = [png](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png[i]);
        return std::to_string(value);
    };
    std::string size = number(16);
    size += 'x';
    size += number(20);
    return size;
}

// Wine keeps a menu in the process that made it, so another process reads the menu the window
// is given from the program's resources, with the rest of them.
void Resources(const char* program)
{
    HMODULE resources = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!resources)
        Fail("no such program");
    HMENU menu = LoadMenuW(resources, MAKEINTRESOURCEW(KELPO_MENU));
    std::string items;
    for (int item = 0; menu && item < GetMenuItemCount(menu); ++item) {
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
    if (menu)
        std::printf("Menu%s\n", items.c_str());
    const std::string_view manifest = Resource(resources, 1, Manifest);
    std::printf("Manifest|%d\n", manifest.empty() ? 0 : 1);
    for (const char* setting : { "dpiAware", "dpiAwareness" })
        if (const std::string value = ElementText(manifest, setting); !value.empty())
            std::printf("%s|%s\n", setting, value.c_str());
    std::printf("Icon|%s\n", IconSizes(Resource(resources, KELPO_ICON, GroupIcon)).c_str());
    for (const auto& [name, image] :
        { std::pair{ "Logo", KELPO_LOGO_IMAGE }, std::pair{ "UpArrers", KELPO_UP_ARROWS_IMAGE },
            std::pair{ "DnArrers", KELPO_DOWN_ARROWS_IMAGE } }) {
        std::string sizes;
        for (const int scale : ImageScales) {
            sizes += '|';
            sizes += std::to_string(scale);
            sizes += '=';
            sizes += PngSize(Resource(resources, image + scale, RcData));
        }
        if (!Resource(resources, image + ImageScales[0], RcData).empty())
            std::printf("%s%s\n", name, sizes.c_str());
    }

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

// A key pressed in the window that has the focus, through the window's message loop, which
// posted keys reach in their order.
void Post(HWND focused, WPARAM key)
{
    PostMessageW(focused, WM_KEYDOWN, key, 1);
    PostMessageW(focused, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// Keys as the keyboard types them, with a key held while the others are pressed: through the
// system's input, so that the window sees the held key down.
void Type(WORD held, std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    add(held, false);
    for (const WORD key : keys) {
        add(key, false);
        add(key, true);
    }
    add(held, true);
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
        Fail("the keys were not typed");
}

// A key as the window's thread gets it from the keyboard: to the focused control. Typed keys
// come after the posted messages a wait sends, so Shift+Tab is waited for by the focus moving.
void Key(HWND main, std::string_view name)
{
    HWND focused = FocusOf(main);
    if (!focused)
        Fail("nothing has the focus");
    if (name == "ShiftTab") {
        Type(VK_SHIFT, { VK_TAB });
        WaitFor([main, focused] { return FocusOf(main) != focused; }, "Shift+Tab moved nothing");
        return;
    }
    Post(focused, name == "Tab" ? VK_TAB : VK_RETURN);
    WaitUntilHandled(main);
}

// The menu that the window's thread shows, if it shows one.
HWND OpenMenu(HWND main)
{
    const DWORD thread = GetWindowThreadProcessId(main, nullptr);
    HWND menu = nullptr;
    while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)))
        if (IsWindowVisible(menu) && GetWindowThreadProcessId(menu, nullptr) == thread)
            return menu;
    return nullptr;
}

bool InMenuMode(HWND main)
{
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &thread);
    return (thread.flags & GUI_INMENUMODE) != 0;
}

// Alt and the key: the menu it opens is shown, as the menu loop shows it, until Escape closes it
// and Escape again leaves the menu bar. The Escapes are typed too: a posted key is handled before
// input still queued, so the release of Alt could come after them.
void Mnemonic(HWND main, char key)
{
    Type(VK_MENU, { static_cast<WORD>(key) });
    const bool opened = WaitFor([main] { return OpenMenu(main) != nullptr; }, "no menu opened");
    std::printf("Opened|%d\n", opened ? 1 : 0);
    Type(VK_ESCAPE, {});
    WaitFor([main] { return OpenMenu(main) == nullptr; }, "the menu stays open");
    Type(VK_ESCAPE, {});
    WaitFor([main] { return !InMenuMode(main); }, "the menu bar keeps the keyboard");
    WaitUntilHandled(main);
}

// A font of the description at the dots per inch, made as the window makes its own.
HFONT FontAt(const form::TFontDescription& font, UINT dotsPerInch)
{
    return CreateFontW(-form::PixelHeight(font, static_cast<int>(dotsPerInch)), 0, 0, 0, FW_NORMAL,
        FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, Wide(font.Family).c_str());
}

// What the window is drawn at: the dots per inch it answers, its client area, the height of a
// line in the first field and of one in the form's font at that scale, and for each label and
// push button the size its caption needs in its font at that scale, with the room the control
// has for it: a push button's caption wrapped within the button's frame. Then, for each field,
// the window just before it, where a screen reader looks for the field's name: its class,
// whether it shows, and its text.
void Scale(HWND main)
{
    const UINT dotsPerInch = GetDpiForWindow(main);
    const auto scaled
        = [dotsPerInch](int pixels) { return form::Scaled(pixels, static_cast<int>(dotsPerInch)); };
    RECT client;
    GetClientRect(main, &client);
    std::printf("Dpi|%u\nClient|%ld|%ld\n", dotsPerInch, client.right, client.bottom);

    HDC context = CreateCompatibleDC(nullptr);
    HFONT fonts[] = { FontAt(form::FormFont, dotsPerInch), FontAt(form::TitleFont, dotsPerInch) };
    HGDIOBJ previous = SelectObject(context, fonts[0]);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    RECT line{};
    SendMessageW(
        ControlOf(main, form::TControl::SeedFile), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&line));
    std::printf("LineHeight|%ld|%ld\n", line.bottom - line.top, metrics.tmHeight);

    for (const form::TControlDescription& control : form::Controls) {
        const bool button = control.Kind == form::TControlKind::PushButton;
        if (!button && control.Kind != form::TControlKind::Label)
            continue;
        SelectObject(context, fonts[control.Style == form::TTextStyle::Title ? 1 : 0]);
        HWND shown = ControlOf(main, control.Control);
        RECT room;
        GetClientRect(shown, &room);
        // A push button's caption keeps the design's margin inside its frame; its lines are
        // measured as the button shows them, broken where it breaks them.
        if (button)
            InflateRect(&room, -scaled(form::CaptionMarginX), -scaled(form::CaptionMarginY));
        const std::wstring caption = button ? WideText(shown) : Wide(control.Caption);
        RECT needed{ 0, 0, room.right - room.left, 0 };
        DrawTextW(context, caption.c_str(), static_cast<int>(caption.size()), &needed,
            DT_CALCRECT | DT_NOPREFIX | (button ? 0 : DT_SINGLELINE));
        std::printf("CaptionSize|%s|%ld|%ld|%ld|%ld\n", std::string(control.Name).c_str(),
            needed.right, needed.bottom, room.right - room.left, room.bottom - room.top);
    }
    SelectObject(context, previous);
    for (HFONT font : fonts)
        DeleteObject(font);
    DeleteDC(context);

    for (const form::TControlDescription& control : form::Controls) {
        if (control.Kind != form::TControlKind::Field)
            continue;
        HWND before = GetWindow(ControlOf(main, control.Control), GW_HWNDPREV);
        wchar_t className[16] = {};
        if (before)
            GetClassNameW(before, className, 16);
        std::printf("LabelledBy|%s|%s|%d|%s\n", std::string(control.Name).c_str(),
            Utf8(className).c_str(), before && IsWindowVisible(before) ? 1 : 0,
            before ? Text(before).c_str() : "");
    }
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
    // The window's frame on the screen, and the free area of the monitor it is on.
    RECT frame;
    GetWindowRect(main, &frame);
    std::printf("Window|%ld|%ld|%ld|%ld\n", frame.left, frame.top, frame.right - frame.left,
        frame.bottom - frame.top);
    MONITORINFO monitor{ sizeof monitor, {}, {}, 0 };
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& free = monitor.rcWork;
    std::printf("WorkArea|%ld|%ld|%ld|%ld\n", free.left, free.top, free.right - free.left,
        free.bottom - free.top);
    Scale(main);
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
    if (answer == "Escape")
        return IDCANCEL;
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
    if (answer == "Escape") {
        Post(FocusOf(box), VK_ESCAPE);
        WaitFor([box] { return !IsWindow(box); }, "Escape leaves the box up");
        WaitUntilHandled(main);
        return;
    }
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
    if (command == "places") {
        for (const form::TControlDescription& control : form::Controls) {
            const form::TBounds at = win32::PlaceInWindow(control.Control);
            std::printf("%s|%d,%d,%d,%d\n", std::string(control.Name).c_str(), at.Left, at.Top,
                at.Width, at.Height);
        }
        return 0;
    }
    if (command == "startbox") {
        // A box the program shows before it has a window, owned by nothing.
        HWND box = WaitFor([] { return OwnedDialog(nullptr, true); }, "no message box");
        std::printf(
            "Caption|%s\nText|%s\n", Text(box).c_str(), Text(GetDlgItem(box, BoxText)).c_str());
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        WaitFor([box] { return !IsWindow(box); }, "OK leaves the box up");
        return 0;
    }
    HWND main = MainWindow();
    if (command == "state") {
        WaitUntilHandled(main);
        State(main);
    } else if (command == "click" && argc == 3) {
        PostMessageW(NamedControl(main, argv[2]), BM_CLICK, 0, 0);
        WaitUntilHandled(main);
    } else if (command == "menu" && argc == 3) {
        const int item = std::string_view(argv[2]) == "About1" ? ID_About1 : ID_Instructions1;
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(item, 0), 0);
        WaitUntilHandled(main);
    } else if (command == "centre" && argc == 3) {
        // Where on the screen the control's middle is, for a drag to end on it.
        RECT bounds{};
        GetWindowRect(NamedControl(main, argv[2]), &bounds);
        std::printf(
            "Centre|%ld,%ld\n", (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    } else if (command == "box" && argc == 3) {
        Box(main, argv[2]);
    } else if (command == "open" && argc == 3) {
        Open(main, argv[2]);
    } else if (command == "resize" && argc == 4) {
        SetWindowPos(main, nullptr, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        WaitUntilHandled(main);
    } else if (command == "scroll" && argc == 3) {
        // SB_TOP and SB_LEFT are one request, as are SB_BOTTOM and SB_RIGHT.
        const WPARAM request = std::string_view(argv[2]) == "end" ? SB_BOTTOM : SB_TOP;
        PostMessageW(main, WM_HSCROLL, request, 0);
        PostMessageW(main, WM_VSCROLL, request, 0);
        WaitUntilHandled(main);
    } else if (command == "key" && argc == 3) {
        Key(main, argv[2]);
    } else if (command == "mnemonic" && argc == 3) {
        Mnemonic(main, argv[2][0]);
    } else if (command == "close") {
        PostMessageW(main, WM_CLOSE, 0, 0);
    } else {
        Fail("unknown command");
    }
    std::fflush(stdout);
    return 0;
}
