// The main window on Windows.
#include "win32/main_window.h"

#include "win32/resource.h"
#include "win32/control_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace win32 {
namespace {

constexpr const wchar_t* PanelClass = L"TPanel";
constexpr UINT OpenStartFileMessage = WM_APP + 1;

// The form's place and outer size, and the client area its controls were laid out in.
constexpr RECT FormBounds{ 222, 139, 222 + 442, 139 + 446 };
constexpr SIZE ContentSize{ 410, 380 };
constexpr int ScrollLine = 8;

constexpr COLORREF ClassicDialogGrey = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF White = RGB(0xFF, 0xFF, 0xFF);
constexpr double ReadableContrast = 3.0;

constexpr const wchar_t* Panel1Hint
    = L"File name of original seed file appears here once a difference file has been selected";
constexpr const wchar_t* FunctiongroupHint = L"Use Encode to create difference (.pcf) file.  Use "
                                             L"Decode to reconstitute modified Poser figure";

// One control of the form description, in the order of its tab stops; the controls that take
// no focus stand where they do no harm to that order.
struct TControl
{
    int Id;
    const wchar_t* Class;
    const wchar_t* Text;
    DWORD Style;
    DWORD ExtendedStyle;
    RECT Bounds; // left, top, width, height
    const wchar_t* Hint;
    bool InPanel;
};

constexpr DWORD FieldStyle = WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD ButtonStyle = WS_TABSTOP | BS_PUSHBUTTON;

const TControl Controls[] = {
    { ID_LOGO, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, 0, { 32, 8, 153, 49 },
        L"Quillmesh is a suite of programs for manipulating files in .OBJ format. Kelpo lets you "
        L"share a modified figure without its original.",
        false },
    { ID_LABEL1, WC_STATICW, L"Kelpo 1.01", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, { 200, 16, 118, 29 },
        L"Facilitates movement of OBJ files without infringing copyright", false },
    { ID_LABEL2, WC_STATICW, L"\u00A9 Quillmesh", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0,
        { 177, 347, 128, 29 },
        L"Free to use and to share, with no warranty. Contact: the Quillmesh project", false },
    { ID_UPARRERS, WC_STATICW, L"", SS_OWNERDRAW, 0, { 53, 195, 233, 36 }, nullptr, false },
    { ID_DNARRERS, WC_STATICW, L"", SS_OWNERDRAW, 0, { 53, 195, 235, 33 }, nullptr, false },
    { ID_PROGRESSBAR1, PROGRESS_CLASSW, L"", 0, 0, { 33, 200, 273, 25 }, nullptr, false },
    { ID_SEEDFILE, WC_EDITW, L"", FieldStyle | WS_GROUP, WS_EX_CLIENTEDGE, { 32, 130, 273, 21 },
        L"Path and file name for original Poser figure", false },
    { ID_SEEDBUTTON, WC_BUTTONW, L"Seed File", ButtonStyle, 0, { 318, 120, 83, 33 },
        L"Select original Poser figure", false },
    { ID_TRANSFERBUTTON, WC_BUTTONW, L"Figure File", ButtonStyle, 0, { 318, 160, 83, 33 },
        L"Select modified Poser figure", false },
    { ID_NEWFILE, WC_EDITW, L"", FieldStyle, WS_EX_CLIENTEDGE, { 32, 170, 273, 21 },
        L"Path and file name for modified Poser figure", false },
    { ID_CONVERTBUTTON, WC_BUTTONW, L"Convert", ButtonStyle, 0, { 318, 288, 83, 33 },
        L"Click to perform conversion", false },
    { ID_EXITBUTTON, WC_BUTTONW, L"Exit", ButtonStyle, 0, { 34, 343, 75, 33 },
        L"Quit Quillmesh Kelpo", false },
    { ID_ENCODEITEM, WC_BUTTONW, L"Encode", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0,
        { 32 + 8, 272 + 20, 120, 17 }, FunctiongroupHint, false },
    { ID_DECODEITEM, WC_BUTTONW, L"Decode", BS_AUTORADIOBUTTON, 0, { 32 + 8, 272 + 37, 120, 17 },
        FunctiongroupHint, false },
    // After its items, so that they lie above its frame; it closes their group.
    { ID_FUNCTIONGROUP, WC_BUTTONW, L"Function", WS_GROUP | BS_GROUPBOX, 0, { 32, 272, 273, 57 },
        FunctiongroupHint, false },
    { ID_DIFFFILE, WC_EDITW, L"", FieldStyle | WS_GROUP, WS_EX_CLIENTEDGE, { 33, 234, 273, 21 },
        L"Path and file name for difference file", false },
    { ID_DIFFERENCEBUTTON, WC_BUTTONW, L"Difference File", ButtonStyle | BS_MULTILINE, 0,
        { 320, 224, 81, 33 }, L"Select difference file for modified Poser figure", false },
    { ID_PANEL1, PanelClass, L"", WS_GROUP, WS_EX_CONTROLPARENT, { 32, 72, 273, 41 }, Panel1Hint,
        false },
    { ID_ORIGINALSEED, WC_EDITW, L"", FieldStyle | WS_GROUP, WS_EX_CLIENTEDGE, { 16, 8, 129, 21 },
        Panel1Hint, true },
    { ID_LABEL3, WC_STATICW, L"Original Seed File", SS_LEFTNOWORDWRAP | SS_NOTIFY, 0,
        { 157, 11, 82, 13 }, Panel1Hint, true },
};

// The indicators that start hidden; Figure File, Difference File and Convert start disabled.
constexpr int InitiallyHidden[] = { ID_UPARRERS, ID_DNARRERS, ID_PROGRESSBAR1 };

const TControl& Description(int id)
{
    return *std::find_if(std::begin(Controls), std::end(Controls),
        [id](const TControl& control) { return control.Id == id; });
}

double RelativeLuminance(COLORREF colour)
{
    const auto channel = [](BYTE value) {
        const double level = value / 255.0;
        return level <= 0.03928 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour))
        + 0.0722 * channel(GetBValue(colour));
}

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double lighter = std::max(RelativeLuminance(a), RelativeLuminance(b));
    const double darker = std::min(RelativeLuminance(a), RelativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

HFONT FormFontOfHeight(int height)
{
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
        L"MS Sans Serif");
}

// The panel: its bevels, and its children's notifications passed on to the window, which
// colours and handles every control.
LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(panel, &paint);
        RECT bounds;
        GetClientRect(panel, &bounds);
        DrawEdge(context, &bounds, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        EndPaint(panel, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT bounds;
        GetClientRect(panel, &bounds);
        FillRect(reinterpret_cast<HDC>(wParam), &bounds,
            reinterpret_cast<HBRUSH>(GetClassLongPtrW(GetParent(panel), GCLP_HBRBACKGROUND)));
        return 1;
    }
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return SendMessageW(GetParent(panel), message, wParam, lParam);
    default:
        return DefWindowProcW(panel, message, wParam, lParam);
    }
}

// A label grows to its text from where it stands, as labels that size themselves do: the
// designed font is not on every system, and its stand-in may be wider.
void FitLabel(HWND label)
{
    wchar_t text[64];
    const int length = GetWindowTextW(label, text, static_cast<int>(std::size(text)));
    HDC context = GetDC(label);
    HGDIOBJ previous
        = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(context, text, length, &extent);
    SelectObject(context, previous);
    ReleaseDC(label, context);
    RECT bounds;
    GetClientRect(label, &bounds);
    // Not over the bevel of the panel it may lie in.
    RECT parent;
    GetClientRect(GetParent(label), &parent);
    POINT at{ 0, 0 };
    MapWindowPoints(label, GetParent(label), &at, 1);
    const LONG width = std::min<LONG>(extent.cx, parent.right - at.x - 2);
    if (width > bounds.right)
        SetWindowPos(
            label, nullptr, 0, 0, width, bounds.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A group box lets the mouse through to the window behind it; this one takes it, so that its
// hint shows.
LRESULT CALLBACK GroupBoxProcedure(
    HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_NCHITTEST)
        return HTCLIENT;
    return DefSubclassProc(box, message, wParam, lParam);
}

} // namespace

TMainWindow::TMainWindow(HINSTANCE instance)
    : Instance(instance)
{
    const INITCOMMONCONTROLSEX classes{ sizeof(INITCOMMONCONTROLSEX),
        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES };
    InitCommonControlsEx(&classes);

    // The white titles were drawn for the classic grey dialog colour.
    BackgroundColour = GetSysColor(COLOR_BTNFACE);
    if (ContrastRatio(White, BackgroundColour) < ReadableContrast)
        BackgroundColour = ClassicDialogGrey;
    Background = CreateSolidBrush(BackgroundColour);
    FormFont = FormFontOfHeight(-11);
    TitleFont = FormFontOfHeight(-24);
    Logo = LoadBitmapW(instance, MAKEINTRESOURCEW(KELPO_LOGO_BITMAP));
    UpArrers = LoadBitmapW(instance, MAKEINTRESOURCEW(KELPO_UP_ARROWS_BITMAP));
    DnArrers = LoadBitmapW(instance, MAKEINTRESOURCEW(KELPO_DOWN_ARROWS_BITMAP));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(KELPO_ICON));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(KELPO_ICON),
        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = Background;
    windowClass.lpszClassName = KELPO_WINDOW_CLASS;
    RegisterClassExW(&windowClass);

    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof panelClass;
    panelClass.lpfnWndProc = PanelProcedure;
    panelClass.hInstance = instance;
    panelClass.hCursor = windowClass.hCursor;
    panelClass.lpszClassName = PanelClass;
    RegisterClassExW(&panelClass);

    CreateWindowExW(WS_EX_CONTROLPARENT, KELPO_WINDOW_CLASS, L"Quillmesh Kelpo 1.01",
        WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, FormBounds.left, FormBounds.top,
        FormBounds.right - FormBounds.left, FormBounds.bottom - FormBounds.top, nullptr,
        LoadMenuW(instance, MAKEINTRESOURCEW(KELPO_MENU)), instance, this);
}

void TMainWindow::Show(int showCommand)
{
    ShowWindow(Window, showCommand);
    UpdateWindow(Window);
}

bool TMainWindow::HandleDialogKey(MSG& message) { return IsDialogMessageW(Window, &message); }

void TMainWindow::OpenDifferenceFileWhenShown(std::string path)
{
    StartFile = std::move(path);
    PostMessageW(Window, OpenStartFileMessage, 0, 0);
}

LRESULT CALLBACK TMainWindow::WindowProcedure(
    HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self
            = static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Receive(message, wParam, lParam);
}

LRESULT TMainWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateControls();
        UpdateScrollBars();
        return 0;
    case WM_COMMAND:
        Command(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return ControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
        DrawImage(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_SIZE:
        UpdateScrollBars();
        return 0;
    // The focus comes back to the control that had it, at first the first field, as in a
    // dialog.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            LastFocus = GetFocus();
        return 0;
    case WM_SETFOCUS:
        SetFocus(LastFocus && IsChild(Window, LastFocus) && IsWindowEnabled(LastFocus)
                ? LastFocus
                : GetNextDlgTabItem(Window, nullptr, FALSE));
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wParam));
        return 0;
    case OpenStartFileMessage:
        Form.OpenDifferenceFile(StartFile);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Window, message, wParam, lParam);
    }
}

void TMainWindow::CreateControls()
{
    Hints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, Window, nullptr, Instance, nullptr);
    // The long hints wrap, as the form's hint window wraps them.
    SendMessageW(Hints, TTM_SETMAXTIPWIDTH, 0, 400);

    for (const TControl& control : Controls) {
        const RECT& at = control.Bounds;
        HWND parent = control.InPanel ? Panel1 : Window;
        HWND created = CreateWindowExW(control.ExtendedStyle, control.Class, control.Text,
            WS_CHILD | WS_VISIBLE | control.Style, at.left, at.top, at.right, at.bottom, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id)), Instance, nullptr);
        const bool title = control.Id == ID_LABEL1 || control.Id == ID_LABEL2;
        SendMessageW(
            created, WM_SETFONT, reinterpret_cast<WPARAM>(title ? TitleFont : FormFont), FALSE);
        if (control.Id == ID_PANEL1)
            Panel1 = created;
        if (control.Id == ID_LABEL1 || control.Id == ID_LABEL2 || control.Id == ID_LABEL3)
            FitLabel(created);
        if (control.Id == ID_FUNCTIONGROUP)
            SetWindowSubclass(created, GroupBoxProcedure, 0, 0);
        if (control.Hint)
            ShowHint(created, control.Hint, true);
    }
    SendMessageW(Control(ID_PROGRESSBAR1), PBM_SETRANGE32, 0, 100);
    for (form::TButton button : { form::TButton::TransferButton, form::TButton::ConvertButton,
             form::TButton::DifferenceButton })
        SetEnabled(button, false);
    for (int id : InitiallyHidden)
        ShowWindow(Control(id), SW_HIDE);
}

// A disabled button shows no hint: its hint is taken away while it is disabled.
void TMainWindow::ShowHint(HWND control, const wchar_t* hint, bool shown)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(hint);
    SendMessageW(Hints, shown ? TTM_ADDTOOLW : TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HWND TMainWindow::Control(int id) const
{
    return GetDlgItem(Description(id).InPanel ? Panel1 : Window, id);
}

// Each click to the form's handler of the same name. The fields' change notifications are not
// among them: the form runs its change handlers itself.
void TMainWindow::Command(int id, int notification)
{
    if (id == IDOK) {
        // Enter, through the dialog keys: the focused button is pressed.
        HWND focused = GetFocus();
        const LRESULT kind = focused ? SendMessageW(focused, WM_GETDLGCODE, 0, 0) : 0;
        if ((kind & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focused))
            SendMessageW(focused, BM_CLICK, 0, 0);
        return;
    }
    if (notification != BN_CLICKED)
        return;
    switch (id) {
    case ID_SEEDBUTTON:
        Form.SeedButtonClick();
        break;
    case ID_TRANSFERBUTTON:
        Form.TransferButtonClick();
        break;
    case ID_DIFFERENCEBUTTON:
        Form.DifferenceButtonClick();
        break;
    case ID_CONVERTBUTTON:
        Form.ConvertButtonClick();
        break;
    case ID_EXITBUTTON:
        Form.ExitButtonClick();
        break;
    case ID_ENCODEITEM:
    case ID_DECODEITEM:
        Form.FunctiongroupClick();
        break;
    case ID_INSTRUCTIONS1:
        Form.Instructions1Click();
        break;
    case ID_ABOUT1:
        Form.About1Click();
        break;
    default:
        break;
    }
}

LRESULT TMainWindow::ControlColour(HDC context, HWND control)
{
    const int id = GetDlgCtrlID(control);
    if (id == ID_LABEL1 || id == ID_LABEL2) {
        SetTextColor(context, White);
        SetBkMode(context, TRANSPARENT);
        return reinterpret_cast<LRESULT>(Background);
    }
    // The fields are read-only, but look like the fields a user fills in.
    if (id == ID_SEEDFILE || id == ID_NEWFILE || id == ID_DIFFFILE || id == ID_ORIGINALSEED) {
        SetBkColor(context, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    SetBkColor(context, BackgroundColour);
    return reinterpret_cast<LRESULT>(Background);
}

// The images on the window's colour, their white left out.
void TMainWindow::DrawImage(const DRAWITEMSTRUCT& item)
{
    HBITMAP image = item.CtlID == ID_LOGO ? Logo : item.CtlID == ID_UPARRERS ? UpArrers : DnArrers;
    FillRect(item.hDC, &item.rcItem, Background);
    BITMAP size;
    GetObjectW(image, sizeof size, &size);
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ previous = SelectObject(source, image);
    TransparentBlt(item.hDC, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, size.bmWidth,
        size.bmHeight, White);
    SelectObject(source, previous);
    DeleteDC(source);
}

// The controls keep their places; the window scrolls over them when it is smaller than they.
void TMainWindow::UpdateScrollBars()
{
    RECT client;
    GetClientRect(Window, &client);
    SCROLLINFO bar{ sizeof bar, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0 };
    bar.nMax = ContentSize.cx - 1;
    bar.nPage = static_cast<UINT>(client.right);
    bar.nPos = ScrollX;
    SetScrollInfo(Window, SB_HORZ, &bar, TRUE);
    bar.nMax = ContentSize.cy - 1;
    bar.nPage = static_cast<UINT>(client.bottom);
    bar.nPos = ScrollY;
    SetScrollInfo(Window, SB_VERT, &bar, TRUE);
    ScrollTo(GetScrollPos(Window, SB_HORZ), GetScrollPos(Window, SB_VERT));
}

void TMainWindow::Scroll(int bar, int request)
{
    SCROLLINFO info{ sizeof info, SIF_ALL, 0, 0, 0, 0, 0 };
    GetScrollInfo(Window, bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP:
        position -= ScrollLine;
        break;
    case SB_LINEDOWN:
        position += ScrollLine;
        break;
    case SB_PAGEUP:
        position -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(Window, bar, &info, TRUE);
    position = GetScrollPos(Window, bar);
    ScrollTo(bar == SB_HORZ ? position : ScrollX, bar == SB_VERT ? position : ScrollY);
}

void TMainWindow::ScrollTo(int x, int y)
{
    if (x == ScrollX && y == ScrollY)
        return;
    ScrollWindowEx(Window, ScrollX - x, ScrollY - y, nullptr, nullptr, nullptr, nullptr,
        SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    ScrollX = x;
    ScrollY = y;
}

void TMainWindow::ShowText(form::TField field, const std::string& text)
{
    const int id = field == form::TField::SeedFile ? ID_SEEDFILE
        : field == form::TField::NewFile           ? ID_NEWFILE
        : field == form::TField::DiffFile          ? ID_DIFFFILE
                                                   : ID_ORIGINALSEED;
    SetWindowTextW(Control(id), ToWide(text).c_str());
}

void TMainWindow::SetEnabled(form::TButton button, bool enabled)
{
    const int id = button == form::TButton::TransferButton ? ID_TRANSFERBUTTON
        : button == form::TButton::DifferenceButton        ? ID_DIFFERENCEBUTTON
                                                           : ID_CONVERTBUTTON;
    HWND control = Control(id);
    if (static_cast<bool>(IsWindowEnabled(control)) == enabled)
        return;
    EnableWindow(control, enabled);
    ShowHint(control, Description(id).Hint, enabled);
}

// A run does not return to the message loop until it ends, so what it changes is painted at
// once.
void TMainWindow::SetVisible(form::TIndicator indicator, bool visible)
{
    const int id = indicator == form::TIndicator::UpArrers ? ID_UPARRERS
        : indicator == form::TIndicator::DnArrers          ? ID_DNARRERS
                                                           : ID_PROGRESSBAR1;
    HWND control = Control(id);
    ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
    UpdateWindow(Window);
    UpdateWindow(control);
}

// A themed bar moves up to a new position gradually, on timers that a run, which does not
// return to the message loop, never lets fire; it goes down to one at once. So it is taken one
// step beyond the position and back.
void TMainWindow::SetProgress(int percent)
{
    HWND bar = Control(ID_PROGRESSBAR1);
    SendMessageW(bar, PBM_SETRANGE32, 0, 101);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(percent + 1), 0);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    UpdateWindow(bar);
}

form::TFunctionItem TMainWindow::SelectedFunction() const
{
    if (SendMessageW(Control(ID_ENCODEITEM), BM_GETCHECK, 0, 0) == BST_CHECKED)
        return form::TFunctionItem::Encode;
    if (SendMessageW(Control(ID_DECODEITEM), BM_GETCHECK, 0, 0) == BST_CHECKED)
        return form::TFunctionItem::Decode;
    return form::TFunctionItem::None;
}

// Checking a radio button by message sends no click.
void TMainWindow::SelectFunction(form::TFunctionItem item)
{
    SendMessageW(Control(ID_ENCODEITEM), BM_SETCHECK,
        item == form::TFunctionItem::Encode ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(Control(ID_DECODEITEM), BM_SETCHECK,
        item == form::TFunctionItem::Decode ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TMainWindow::Close() { DestroyWindow(Window); }

} // namespace win32
