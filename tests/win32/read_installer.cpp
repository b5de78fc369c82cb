// Reads and drives the running installer (kelpo-setup.exe) from outside, through window
// messages, as a test under Wine needs it: one command per run, its findings on standard output.
//
//   read_installer page          the page shown: the screen's dots per inch; every control of the
//                                installer's window and of its page, with its class, id, bounds
//                                in its window, whether it shows, and its text; for each text,
//                                the room it needs in the control's own font (wrapped within the
//                                control's width where the control wraps it) beside the room it
//                                has, and the width of each of its lines unwrapped; for each
//                                picture, its place on the screen; for each item of a list of
//                                check boxes, where its text begins and ends, the list's width
//                                and the top of the item's line
//   read_installer click ID      presses the installer's button of that id (1 Next, Install or
//                                Finish; 3 Back) and waits for the next page that waits for the
//                                user, past the one that shows the install's progress, or until
//                                the installer's window is gone
//   read_installer uncheck       unchecks every check box of the page
//   read_installer select N      selects the Nth item (from 0) of the page's list of check boxes,
//                                whose description the page then shows
//   read_installer manifest PROGRAM
//                                the program's manifest, from its resources, on one line
//
// The installer's window is the visible dialog that holds a page, a dialog of its own.
#include "helper_text.h"

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "read_installer: %s\n", what);
    std::exit(1);
}

namespace {

constexpr auto Patience = std::chrono::seconds(60);
constexpr int NextButton = 1;

std::wstring Text(HWND window) { return TextOrFail(window, "the installer does not answer"); }

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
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

// The page the window shows: its child dialog that is visible.
HWND PageOf(HWND installer)
{
    for (HWND child = GetWindow(installer, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"#32770" && IsWindowVisible(child))
            return child;
    return nullptr;
}

HWND Installer()
{
    return WaitFor(
        [] {
            HWND found = nullptr;
            EnumWindows(
                [](HWND window, LPARAM parameter) -> BOOL {
                    if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)
                        || !GetDlgItem(window, NextButton) || !PageOf(window))
                        return TRUE;
                    *reinterpret_cast<HWND*>(parameter) = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&found));
            return found;
        },
        "no installer window");
}

// Memory in the installer's process, for the messages whose data the list reads and writes
// there.
class TRemoteMemory
{
public:
    TRemoteMemory(HWND window, std::size_t size)
    {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        Process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
        Address = Process
            ? VirtualAllocEx(Process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
            : nullptr;
        if (!Address)
            Fail("no memory in the installer's process");
    }
    TRemoteMemory(const TRemoteMemory&) = delete;
    TRemoteMemory& operator=(const TRemoteMemory&) = delete;
    ~TRemoteMemory()
    {
        VirtualFreeEx(Process, Address, 0, MEM_RELEASE);
        CloseHandle(Process);
    }

    void Write(const void* data, std::size_t size, std::size_t offset = 0)
    {
        WriteProcessMemory(Process, static_cast<char*>(Address) + offset, data, size, nullptr);
    }
    void Read(void* data, std::size_t size, std::size_t offset = 0) const
    {
        ReadProcessMemory(Process, static_cast<char*>(Address) + offset, data, size, nullptr);
    }
    LPARAM At(std::size_t offset = 0) const
    {
        return reinterpret_cast<LPARAM>(static_cast<char*>(Address) + offset);
    }

private:
    HANDLE Process = nullptr;
    void* Address = nullptr;
};

// The installer's header title, and the title of its welcome and finish pages, which show a
// picture beside it.
constexpr int HeaderTitle = 1037;
constexpr int PictureTitle = 1201;

// The control's font, as the installer makes it: a font made by another process cannot be read
// under Wine, so it is made anew here from what the installer asks for (its dialogs' font at 8
// points; its titles bold, those of the welcome and finish pages at 12 points).
HFONT FontOf(HWND control, bool pageWithPicture, int dotsPerInch)
{
    const int id = GetDlgCtrlID(control);
    const bool bold = id == HeaderTitle || (pageWithPicture && id == PictureTitle);
    const int points = pageWithPicture && id == PictureTitle ? 12 : 8;
    return CreateFontW(-MulDiv(points, dotsPerInch, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
        FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
        DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg");
}

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t begins = 0;
    for (;;) {
        const std::size_t ends = text.find(L'\n', begins);
        std::wstring line = text.substr(begins, ends == std::wstring::npos ? ends : ends - begins);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        if (ends == std::wstring::npos)
            return lines;
        begins = ends + 1;
    }
}

// What a text needs in its control, as the control draws it: a static control wraps it within
// its width unless it keeps to one line; a button keeps it to one line beside its box or within
// its frame.
void TextRoom(HWND control, const std::wstring& text, bool pageWithPicture, int dotsPerInch)
{
    const std::wstring kind = ClassOf(control);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    RECT room;
    GetClientRect(control, &room);
    const auto scaled = [dotsPerInch](int pixels) { return MulDiv(pixels, dotsPerInch, 96); };
    bool wraps = false;
    if (kind == L"Static") {
        const LONG_PTR type = style & SS_TYPEMASK;
        if (type == SS_BITMAP || type == SS_ICON || type == SS_ETCHEDHORZ || type == SS_BLACKFRAME)
            return;
        wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    } else if (kind == L"Button") {
        const LONG_PTR type = style & BS_TYPEMASK;
        if (type == BS_GROUPBOX)
            return;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            InflateRect(&room, -scaled(4), -scaled(3));
        } else {
            // The box and the gap after it, as the button draws them at this scale.
            room.left += scaled(13) + scaled(4);
        }
        wraps = (style & BS_MULTILINE) != 0;
    } else {
        return;
    }

    HDC context = CreateCompatibleDC(nullptr);
    HFONT font = FontOf(control, pageWithPicture, dotsPerInch);
    HGDIOBJ previous = SelectObject(context, font);
    const UINT prefix = kind == L"Static" && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    const int width = room.right - room.left;
    RECT needed{ 0, 0, width, 0 };
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
        DT_CALCRECT | prefix | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    std::printf("Text|%d|%ld|%ld|%d|%ld", GetDlgCtrlID(control), needed.right, needed.bottom, width,
        room.bottom - room.top);
    for (const std::wstring& line : Lines(text)) {
        RECT whole{ 0, 0, 0, 0 };
        DrawTextW(context, line.c_str(), static_cast<int>(line.size()), &whole,
            DT_CALCRECT | DT_SINGLELINE | prefix);
        std::printf("|%ld", whole.right);
    }
    std::printf("\n");
    SelectObject(context, previous);
    DeleteObject(font);
    DeleteDC(context);
}

bool IsPicture(HWND control)
{
    return ClassOf(control) == L"Static"
        && (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
}

// A picture's place on the screen, for its pixels to be compared with what was made; and its
// bitmap's size, as far as the control's size tells it: a bitmap that another process made
// cannot be read under Wine, but a picture control takes its bitmap's size.
void Picture(HWND control)
{
    const bool hasBitmap = SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
    RECT screen;
    GetWindowRect(control, &screen);
    std::printf("Picture|%d|%d|%ld,%ld,%ld,%ld\n", GetDlgCtrlID(control), hasBitmap ? 1 : 0,
        screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top);
}

// Where each item's text begins, after its check box, and ends, in the list's client area; and
// the top of the item's line.
void CheckList(HWND list)
{
    RECT client;
    GetClientRect(list, &client);
    TRemoteMemory memory(list, sizeof(RECT) + sizeof(TVITEMW) + 512 * sizeof(wchar_t));
    const std::size_t itemAt = sizeof(RECT);
    const std::size_t textAt = itemAt + sizeof(TVITEMW);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(list, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; item; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                     list, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        // TVM_GETITEMRECT takes the item where it gives back its rectangle.
        RECT bounds{};
        memory.Write(&item, sizeof item);
        SendMessageW(list, TVM_GETITEMRECT, TRUE, memory.At());
        memory.Read(&bounds, sizeof bounds);
        RECT line{};
        memory.Write(&item, sizeof item);
        SendMessageW(list, TVM_GETITEMRECT, FALSE, memory.At());
        memory.Read(&line, sizeof line);
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = reinterpret_cast<wchar_t*>(memory.At(textAt));
        query.cchTextMax = 512;
        memory.Write(&query, sizeof query, itemAt);
        SendMessageW(list, TVM_GETITEMW, 0, memory.At(itemAt));
        wchar_t text[512] = {};
        memory.Read(text, sizeof text, textAt);
        text[511] = L'\0';
        std::printf("CheckItem|%s|%ld|%ld|%ld|%ld\n", Escaped(Utf8(text)).c_str(), bounds.left,
            bounds.right, client.right, line.top);
    }
}

void Controls(HWND window, int dotsPerInch)
{
    bool pageWithPicture = false;
    for (HWND control = GetWindow(window, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT))
        pageWithPicture = pageWithPicture || IsPicture(control);
    for (HWND control = GetWindow(window, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT)) {
        const std::wstring kind = ClassOf(control);
        if (kind == L"#32770")
            continue;
        RECT bounds;
        GetWindowRect(control, &bounds);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
        const std::wstring text = Text(control);
        const bool shows = IsWindowVisible(control);
        std::printf("Control|%s|%d|%ld,%ld,%ld,%ld|%d|%s\n", Utf8(kind).c_str(),
            GetDlgCtrlID(control), bounds.left, bounds.top, bounds.right - bounds.left,
            bounds.bottom - bounds.top, shows ? 1 : 0, Escaped(Utf8(text)).c_str());
        if (!shows)
            continue;
        if (IsPicture(control))
            Picture(control);
        else if (kind == WC_TREEVIEWW)
            CheckList(control);
        else if (!text.empty())
            TextRoom(control, text, pageWithPicture, dotsPerInch);
    }
}

void Page(HWND installer)
{
    const int dotsPerInch = static_cast<int>(GetDpiForWindow(installer));
    std::printf("Dpi|%d\n", dotsPerInch);
    HWND page = PageOf(installer);
    RECT client;
    GetClientRect(page, &client);
    std::printf("Page|%ld|%ld\n", client.right, client.bottom);
    Controls(installer, dotsPerInch);
    Controls(page, dotsPerInch);
}

void Manifest(const char* program)
{
    HMODULE resources = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found
        = resources ? FindResourceW(resources, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    if (!loaded)
        Fail("no manifest in the program");
    const std::string_view manifest(
        static_cast<const char*>(LockResource(loaded)), SizeofResource(resources, found));
    std::printf("%s\n", Escaped(manifest).c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    // Sizes as the installer sees them, which is drawn at the screen's scale.
    SetProcessDPIAware();
    if (argc < 2)
        Fail("no command");
    const std::string_view command = argv[1];
    if (command == "manifest" && argc == 3) {
        Manifest(argv[2]);
        return 0;
    }
    HWND installer = Installer();
    if (command == "page") {
        Page(installer);
    } else if (command == "click" && argc == 3) {
        HWND page = PageOf(installer);
        PostMessageW(GetDlgItem(installer, std::atoi(argv[2])), BM_CLICK, 0, 0);
        WaitFor(
            [installer, page] {
                if (!IsWindow(installer))
                    return true;
                HWND now = PageOf(installer);
                return now && now != page && IsWindowEnabled(GetDlgItem(installer, NextButton))
                    && !FindWindowExW(now, nullptr, PROGRESS_CLASSW, nullptr);
            },
            "the page stays");
    } else if (command == "select" && argc == 3) {
        HWND list = FindWindowExW(PageOf(installer), nullptr, WC_TREEVIEWW, nullptr);
        if (!list)
            Fail("no list of check boxes");
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(list, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int n = std::atoi(argv[2]); item && n > 0; --n)
            item = reinterpret_cast<HTREEITEM>(
                SendMessageW(list, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        if (!item)
            Fail("no such item");
        SendMessageW(list, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    } else if (command == "uncheck") {
        HWND page = PageOf(installer);
        for (HWND box = GetWindow(page, GW_CHILD); box; box = GetWindow(box, GW_HWNDNEXT)) {
            const LONG_PTR type = GetWindowLongPtrW(box, GWL_STYLE) & BS_TYPEMASK;
            if (ClassOf(box) == L"Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX))
                SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    } else {
        Fail("unknown command");
    }
    std::fflush(stdout);
    return 0;
}
