// The main window on Windows.
#include "win32/main_window.h"

#include "form/window_description.h"
#include "form/window_on_screen.h"
#include "win32/control_text.h"
#include "win32/control_windows.h"
#include "win32/resource.h"
#include "win32/screen_scale.h"
#include "win32/window_images.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace win32 {
namespace {

constexpr const wchar_t* PanelClass = L"TPanel";
constexpr UINT OpenStartFilesMessage = WM_APP + 1;
constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
constexpr DWORD WindowExtendedStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
// In the design's pixels, as the next two.
constexpr int ScrollLine = 8;
constexpr int HintWidth = 400;
// The panel's edge, as DrawEdge draws it at any scale.
constexpr int PanelBevel = 2;

COLORREF ColourRef(form::TColour colour) { return RGB(colour.Red, colour.Green, colour.Blue); }

form::TColour SystemColour(int element)
{
    const COLORREF colour = GetSysColor(element);
    return { GetRValue(colour), GetGValue(colour), GetBValue(colour) };
}

// The colours for the system's dialog colours, and whether the user turned high contrast on.
form::TWindowColours SystemWindowColours()
{
    HIGHCONTRASTW highContrast{ sizeof highContrast, 0, nullptr };
    const bool highContrastOn
        = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof highContrast, &highContrast, 0)
        && (highContrast.dwFlags & HCF_HIGHCONTRASTON);
    return form::WindowColours(
        { SystemColour(COLOR_BTNFACE), SystemColour(COLOR_BTNTEXT), highContrastOn });
}

std::optional<form::TControl> ControlWithId(int id)
{
    const int place = id - FirstControlId;
    if (place < 0 || place >= static_cast<int>(std::size(form::Controls)))
        return std::nullopt;
    return form::Controls[place].Control;
}

bool IsContainer(const form::TControlDescription* control)
{
    return control
        && (control->Kind == form::TControlKind::GroupBox
            || control->Kind == form::TControlKind::Panel);
}

bool IsRadioItem(const form::TControlDescription* control)
{
    return control && control->Kind == form::TControlKind::RadioItem;
}

// Windows moves the focus through a window's controls in the order they were made, entering a
// panel where the panel stands. So the controls are made in the order of their tab stops: a panel
// just before what it holds, a group box just after its items, so that they lie above its frame,
// and the controls that take no focus first, or in their panel.
std::pair<int, int> CreationKey(const form::TControlDescription& control)
{
    if (control.TabPosition > 0)
        return { control.TabPosition, 1 };
    std::vector<int> held;
    for (const form::TControlDescription& other : form::Controls)
        if (other.Container == control.Control && other.TabPosition > 0)
            held.push_back(other.TabPosition);
    if (!held.empty() && control.Kind == form::TControlKind::GroupBox)
        return { std::ranges::max(held), 2 };
    if (!held.empty())
        return { std::ranges::min(held), 0 };
    return { control.Container ? CreationKey(form::Describe(*control.Container)).first : 0, 1 };
}

std::vector<const form::TControlDescription*> CreationOrder()
{
    std::vector<const form::TControlDescription*> order;
    for (const form::TControlDescription& control : form::Controls)
        order.push_back(&control);
    std::ranges::stable_sort(
        order, {}, [](const form::TControlDescription* control) { return CreationKey(*control); });
    return order;
}

struct TNativeControl
{
    const wchar_t* Class;
    DWORD Style;
    DWORD ExtendedStyle;
};

// How Windows makes a control of each kind. A caption too wide for its button wraps, as the
// designed font's stand-in may be wider.
TNativeControl NativeControl(form::TControlKind kind)
{
    switch (kind) {
    case form::TControlKind::Label:
        return { WC_STATICW, SS_LEFTNOWORDWRAP, 0 };
    case form::TControlKind::Image:
        return { WC_STATICW, SS_OWNERDRAW, 0 };
    case form::TControlKind::Field:
        return { WC_EDITW, WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE };
    case form::TControlKind::PushButton:
        return { WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0 };
    case form::TControlKind::GroupBox:
        return { WC_BUTTONW, BS_GROUPBOX, 0 };
    case form::TControlKind::RadioItem:
        return { WC_BUTTONW, BS_AUTORADIOBUTTON, 0 };
    case form::TControlKind::Panel:
        return { PanelClass, 0, WS_EX_CONTROLPARENT };
    case form::TControlKind::ProgressBar:
        break;
    }
    return { PROGRESS_CLASSW, 0, 0 };
}

// The styles of a control made right after `previous` in the window that holds both.
DWORD StyleOf(const form::TControlDescription& control, const form::TControlDescription* previous,
    bool firstTabStop)
{
    DWORD style = WS_CHILD | NativeControl(control.Kind).Style;
    const bool firstRadioItem = IsRadioItem(&control) && !IsRadioItem(previous);
    // The arrow keys move the focus within a group of controls, as in a dialog: the first tab
    // stops of a window up to a container make one, a run of radio items another, each container
    // one, and what follows a container another.
    if (firstTabStop || firstRadioItem || IsContainer(&control) || IsContainer(previous))
        style |= WS_GROUP;
    // A run of radio items is one tab stop.
    if (firstRadioItem)
        style |= WS_TABSTOP;
    // A static control lets the mouse through to what lies behind it, so would show no hint.
    if ((control.Kind == form::TControlKind::Label || control.Kind == form::TControlKind::Image)
        && !form::ShownHint(control.Control).empty())
        style |= SS_NOTIFY;
    if (control.StartsVisible)
        style |= WS_VISIBLE;
    if (!control.StartsEnabled)
        style |= WS_DISABLED;
    return style;
}

HFONT FontOf(const form::TFontDescription& font, int dotsPerInch)
{
    return CreateFontW(-form::PixelHeight(font, dotsPerInch), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
        DEFAULT_PITCH | FF_SWISS, ToWide(font.Family).c_str());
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
// designed font is not on every system, and its stand-in may be wider. It grows up to the given
// place in the window that holds it, and no further.
void FitLabel(HWND label, LONG roomRight)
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
    POINT at{ 0, 0 };
    MapWindowPoints(label, GetParent(label), &at, 1);
    const LONG width = std::min<LONG>(extent.cx, roomRight - at.x);
    if (width > bounds.right)
        SetWindowPos(
            label, nullptr, 0, 0, width, bounds.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caption over as many lines as keep it the design's margin from the button's edges in the
// button's font: Windows wraps a caption only where it would touch them.
void FitCaption(HWND button, std::string_view caption, int room)
{
    HDC context = GetDC(button);
    HGDIOBJ previous
        = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    const std::string wrapped
        = form::WrappedCaption(caption, room, [context](std::string_view line) {
              const std::wstring wide = ToWide(line);
              SIZE extent{};
              GetTextExtentPoint32W(context, wide.c_str(), static_cast<int>(wide.size()), &extent);
              return static_cast<int>(extent.cx);
          });
    SelectObject(context, previous);
    ReleaseDC(button, context);
    SetWindowTextW(button, ToWide(wrapped).c_str());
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

// The outer size, grown where it falls short in the dimensions named, to one whose client area
// holds the layout whole at the scale, under the menu bar and within the frame Windows draws at
// that scale.
SIZE GrownToHoldLayout(SIZE outer, int dotsPerInch, bool wide, bool tall)
{
    const SIZE holding
        = OuterSizeFor({ form::Scaled(form::MainWindow.ClientWidth, dotsPerInch),
                           form::Scaled(form::MainWindow.ClientHeight, dotsPerInch) },
            WindowStyle, WindowExtendedStyle, dotsPerInch);
    return { wide ? std::max(outer.cx, holding.cx) : outer.cx,
        tall ? std::max(outer.cy, holding.cy) : outer.cy };
}

// The free area (less the task bars) of the monitor the bounds lie on most, or nearest to.
form::TBounds FreeAreaAround(const form::TBounds& bounds)
{
    const RECT covered{ bounds.Left, bounds.Top, bounds.Left + bounds.Width,
        bounds.Top + bounds.Height };
    MONITORINFO monitor{ sizeof monitor, {}, {}, 0 };
    GetMonitorInfoW(MonitorFromRect(&covered, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& free = monitor.rcWork;
    return { free.left, free.top, free.right - free.left, free.bottom - free.top };
}

} // namespace

TMainWindow::TMainWindow(HINSTANCE instance)
    : Instance(instance)
{
    const INITCOMMONCONTROLSEX classes{ sizeof(INITCOMMONCONTROLSEX),
        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES };
    InitCommonControlsEx(&classes);

    Colours = SystemWindowColours();
    Background = CreateSolidBrush(ColourRef(Colours.Background));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(KELPO_ICON));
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

    const form::TBounds& at = form::MainWindow.Bounds;
    CreateWindowExW(WindowExtendedStyle, KELPO_WINDOW_CLASS, ToWide(form::MainWindow.Title).c_str(),
        WindowStyle, at.Left, at.Top, at.Width, at.Height, nullptr,
        LoadMenuW(instance, MAKEINTRESOURCEW(KELPO_MENU)), instance, this);
}

void TMainWindow::Show(int showCommand)
{
    ShowWindow(Window, showCommand);
    UpdateWindow(Window);
}

bool TMainWindow::HandleDialogKey(MSG& message) { return IsDialogMessageW(Window, &message); }

void TMainWindow::OpenStartFilesWhenShown(form::TStartFiles files)
{
    StartFiles = std::move(files);
    PostMessageW(Window, OpenStartFilesMessage, 0, 0);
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
    // The window is made where the design places it and as large as it is designed, both at the
    // scale of the monitor it is on; or, where it would not lie wholly within that monitor's free
    // area, moved and if need be made smaller to lie within it, to scroll.
    case WM_CREATE: {
        DotsPerInch = DotsPerInchOf(Window);
        CreateControls();
        ApplyScale();
        Form.FormCreate();
        const form::TBounds at = form::Scaled(form::MainWindow.Bounds, DotsPerInch);
        const SIZE outer = GrownToHoldLayout({ at.Width, at.Height }, DotsPerInch, true, true);
        const form::TBounds placed
            = form::PlacedWithin({ at.Left, at.Top, outer.cx, outer.cy }, FreeAreaAround(at));
        SetWindowPos(Window, nullptr, placed.Left, placed.Top, placed.Width, placed.Height,
            SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateScrollBars();
        return 0;
    }
    // Moved to a monitor of another scale, or the scale changed: Windows proposes the size, the
    // window makes sure that it still holds the layout, and where Windows proposes it.
    case WM_GETDPISCALEDSIZE: {
        auto& size = *reinterpret_cast<SIZE*>(lParam);
        const auto dotsPerInch = static_cast<int>(wParam);
        size = SizeAtScale({ MulDiv(size.cx, dotsPerInch, DotsPerInch),
                               MulDiv(size.cy, dotsPerInch, DotsPerInch) },
            dotsPerInch);
        return TRUE;
    }
    case WM_DPICHANGED: {
        const auto& proposed = *reinterpret_cast<const RECT*>(lParam);
        const int dotsPerInch = LOWORD(wParam);
        const SIZE outer = SizeAtScale(
            { proposed.right - proposed.left, proposed.bottom - proposed.top }, dotsPerInch);
        ScrollX = MulDiv(ScrollX, dotsPerInch, DotsPerInch);
        ScrollY = MulDiv(ScrollY, dotsPerInch, DotsPerInch);
        DotsPerInch = dotsPerInch;
        ApplyScale();
        SetWindowPos(Window, nullptr, proposed.left, proposed.top, outer.cx, outer.cy,
            SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateScrollBars();
        return 0;
    }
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
    // dialog: activated, the window is given the focus, which it passes on.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            LastFocus = GetFocus();
        return DefWindowProcW(Window, message, wParam, lParam);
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
    case OpenStartFilesMessage:
        Form.OpenStartFiles(StartFiles);
        return 0;
    case WM_DROPFILES:
        FilesDropped(reinterpret_cast<HDROP>(wParam));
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

    // For each window that holds controls, the control made last in it, and whether it holds a
    // tab stop yet.
    std::map<std::optional<form::TControl>, const form::TControlDescription*> previous;
    std::set<std::optional<form::TControl>> withTabStop;
    for (const form::TControlDescription* control : CreationOrder()) {
        const std::optional<form::TControl> panel = HoldingPanel(control->Control);
        const bool firstTabStop = control->TabPosition > 0 && withTabStop.insert(panel).second;
        const DWORD style = StyleOf(*control, previous[panel], firstTabStop);
        previous[panel] = control;

        HWND holder = panel ? Control(*panel) : Window;
        const std::wstring accessibleName = ToWide(form::AccessibleNameOf(control->Control));
        // A screen reader names a field or a progress bar after the label just before it,
        // which need not show, as Microsoft's guidance for naming controls describes.
        if (control->Kind == form::TControlKind::Field
            || control->Kind == form::TControlKind::ProgressBar)
            CreateWindowExW(0, WC_STATICW, accessibleName.c_str(), WS_CHILD | SS_LEFT, 0, 0, 0, 0,
                holder, nullptr, Instance, nullptr);
        // An image or a panel shows no text, so its text is free to name it.
        const bool showsNoText = control->Kind == form::TControlKind::Image
            || control->Kind == form::TControlKind::Panel;
        const TNativeControl native = NativeControl(control->Kind);
        HWND created = CreateWindowExW(native.ExtendedStyle, native.Class,
            showsNoText ? accessibleName.c_str() : ToWide(control->Caption).c_str(), style, 0, 0, 0,
            0, holder, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(control->Control))),
            Instance, nullptr);
        Controls[static_cast<std::size_t>(control->Control)] = created;
        if (control->Kind == form::TControlKind::GroupBox)
            SetWindowSubclass(created, GroupBoxProcedure, 0, 0);
        if (control->StartsEnabled)
            ShowHint(created, form::ShownHint(control->Control), true);
    }
    SendMessageW(Control(form::TControl::ProgressBar1), PBM_SETRANGE32, 0, 100);
}

// Explorer gives no feedback of its own over a window that takes dropped files: what a drop
// does, the form decides once it has landed.
void TMainWindow::FilesDropped(HDROP drop)
{
    POINT at{};
    DragQueryPoint(drop, &at);
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring file(DragQueryFileW(drop, i, nullptr, 0), L'\0');
        DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size() + 1));
        files.push_back(FromWide(file));
    }
    DragFinish(drop);
    Form.FilesDropped(ControlAt(at), files);
}

// The described control at a point of the client area, the innermost where one lies in another.
std::optional<form::TControl> TMainWindow::ControlAt(POINT at) const
{
    std::optional<form::TControl> found;
    HWND holder = Window;
    while (HWND child = ChildWindowFromPointEx(holder, at, CWP_SKIPINVISIBLE)) {
        if (child == holder)
            break;
        for (const form::TControlDescription& control : form::Controls)
            if (Control(control.Control) == child)
                found = control.Control;
        MapWindowPoints(holder, child, &at, 1);
        holder = child;
    }
    return found;
}

// A disabled button shows no hint: its hint is taken away while it is disabled.
void TMainWindow::ShowHint(HWND control, std::string_view hint, bool shown)
{
    if (hint.empty())
        return;
    std::wstring text = ToWide(hint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(Hints, shown ? TTM_ADDTOOLW : TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Everything at the window's scale: every control at its designed place and size scaled, the
// fonts at their point size at that scale, the images drawn for it, the small icon of its size.
void TMainWindow::ApplyScale()
{
    HFONT replacedFonts[] = { FormFont, TitleFont };
    FormFont = FontOf(form::FormFont, DotsPerInch);
    TitleFont = FontOf(form::TitleFont, DotsPerInch);
    for (const form::TControlDescription& control : form::Controls) {
        HWND window = Control(control.Control);
        form::TBounds at = form::Scaled(PlaceInWindow(control.Control), DotsPerInch);
        if (!HoldingPanel(control.Control)) {
            at.Left -= ScrollX;
            at.Top -= ScrollY;
        }
        SetWindowPos(
            window, nullptr, at.Left, at.Top, at.Width, at.Height, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(window, WM_SETFONT,
            reinterpret_cast<WPARAM>(
                control.Style == form::TTextStyle::Title ? TitleFont : FormFont),
            TRUE);
        if (control.Kind == form::TControlKind::PushButton)
            FitCaption(window, control.Caption,
                at.Width - 2 * form::Scaled(form::CaptionMarginX, DotsPerInch));
        // Within the layout's width, or a panel's bevel.
        if (control.Kind == form::TControlKind::Label) {
            const auto panel = HoldingPanel(control.Control);
            FitLabel(window,
                panel ? form::Scaled(form::Describe(*panel).Bounds, DotsPerInch).Width - PanelBevel
                      : form::Scaled(form::MainWindow.ClientWidth, DotsPerInch) - ScrollX);
        }
    }
    for (HFONT font : replacedFonts)
        DeleteObject(font);

    struct TImage
    {
        HBITMAP& Bitmap;
        form::TControl Control;
        int Resource;
    };
    const TImage images[] = {
        { Logo, form::TControl::Logo,
            Colours.Logo == form::TLogoPicture::ForDark ? KELPO_LOGO_FOR_DARK_IMAGE
                                                        : KELPO_LOGO_IMAGE },
        { UpArrers, form::TControl::UpArrers, KELPO_UP_ARROWS_IMAGE },
        { DnArrers, form::TControl::DnArrers, KELPO_DOWN_ARROWS_IMAGE },
    };
    for (const TImage& image : images) {
        const form::TBounds& designed = form::Describe(image.Control).Bounds;
        HBITMAP replaced = image.Bitmap;
        image.Bitmap = LoadWindowImage(Instance, image.Resource, DotsPerInch,
            { form::Scaled(designed.Width, DotsPerInch),
                form::Scaled(designed.Height, DotsPerInch) });
        DeleteObject(replaced);
    }

    // The long hints wrap, as the form's hint window wraps them.
    SendMessageW(Hints, TTM_SETMAXTIPWIDTH, 0, form::Scaled(HintWidth, DotsPerInch));
    HICON replacedIcon = SmallIcon;
    SmallIcon = static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(KELPO_ICON), IMAGE_ICON,
        SystemMetricAt(SM_CXSMICON, DotsPerInch), SystemMetricAt(SM_CYSMICON, DotsPerInch), 0));
    SendMessageW(Window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SmallIcon));
    if (replacedIcon)
        DestroyIcon(replacedIcon);
    InvalidateRect(Window, nullptr, TRUE);
}

// The window's size at another scale, from the one scaled as Windows scales it: where its client
// area holds the whole layout now, it holds it at the new scale too, whatever the rounding and
// the frame's own scaling; where the user made it smaller, it stays as much smaller.
SIZE TMainWindow::SizeAtScale(SIZE scaled, int dotsPerInch) const
{
    RECT client;
    GetClientRect(Window, &client);
    return GrownToHoldLayout(scaled, dotsPerInch,
        client.right >= form::Scaled(form::MainWindow.ClientWidth, DotsPerInch),
        client.bottom >= form::Scaled(form::MainWindow.ClientHeight, DotsPerInch));
}

HWND TMainWindow::Control(form::TControl control) const
{
    return Controls[static_cast<std::size_t>(control)];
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
    case ID_Instructions1:
        Form.Instructions1Click();
        return;
    case ID_About1:
        Form.About1Click();
        return;
    default:
        break;
    }
    const std::optional<form::TControl> control = ControlWithId(id);
    if (!control)
        return;
    switch (*control) {
    case form::TControl::SeedButton:
        Form.SeedButtonClick();
        break;
    case form::TControl::TransferButton:
        Form.TransferButtonClick();
        break;
    case form::TControl::DifferenceButton:
        Form.DifferenceButtonClick();
        break;
    case form::TControl::ConvertButton:
        Form.ConvertButtonClick();
        break;
    case form::TControl::ExitButton:
        Form.ExitButtonClick();
        break;
    case form::TControl::EncodeItem:
    case form::TControl::DecodeItem:
        Form.FunctiongroupClick();
        break;
    default:
        break;
    }
}

LRESULT TMainWindow::ControlColour(HDC context, HWND control)
{
    const std::optional<form::TControl> described = ControlWithId(GetDlgCtrlID(control));
    if (described && form::Describe(*described).Style == form::TTextStyle::Title) {
        SetTextColor(context, ColourRef(Colours.Title));
        SetBkMode(context, TRANSPARENT);
        return reinterpret_cast<LRESULT>(Background);
    }
    // The fields are read-only, but look like the fields a user fills in.
    if (described && form::Describe(*described).Kind == form::TControlKind::Field) {
        SetTextColor(context, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(context, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    SetTextColor(context, ColourRef(Colours.Text));
    SetBkColor(context, ColourRef(Colours.Background));
    return reinterpret_cast<LRESULT>(Background);
}

// The images on the window's colour, through their transparency, each at its own size: made for
// the window's scale, they are never stretched.
void TMainWindow::DrawImage(const DRAWITEMSTRUCT& item)
{
    const auto control = ControlWithId(static_cast<int>(item.CtlID));
    HBITMAP image = control == form::TControl::Logo ? Logo
        : control == form::TControl::UpArrers       ? UpArrers
                                                    : DnArrers;
    FillRect(item.hDC, &item.rcItem, Background);
    BITMAP size;
    if (!image || !GetObjectW(image, sizeof size, &size))
        return;
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ previous = SelectObject(source, image);
    const BLENDFUNCTION premultiplied{ AC_SRC_OVER, 0, 0xFF, AC_SRC_ALPHA };
    AlphaBlend(item.hDC, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, size.bmWidth,
        size.bmHeight, premultiplied);
    SelectObject(source, previous);
    DeleteDC(source);
}

// The controls keep their places; the window scrolls over them when it is smaller than they.
void TMainWindow::UpdateScrollBars()
{
    RECT client;
    GetClientRect(Window, &client);
    SCROLLINFO bar{ sizeof bar, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0 };
    bar.nMax = form::Scaled(form::MainWindow.ClientWidth, DotsPerInch) - 1;
    bar.nPage = static_cast<UINT>(client.right);
    bar.nPos = ScrollX;
    SetScrollInfo(Window, SB_HORZ, &bar, TRUE);
    bar.nMax = form::Scaled(form::MainWindow.ClientHeight, DotsPerInch) - 1;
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
        position -= form::Scaled(ScrollLine, DotsPerInch);
        break;
    case SB_LINEDOWN:
        position += form::Scaled(ScrollLine, DotsPerInch);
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
    SetWindowTextW(Control(form::ControlOf(field)), ToWide(text).c_str());
}

void TMainWindow::SetEnabled(form::TButton button, bool enabled)
{
    HWND control = Control(form::ControlOf(button));
    if (static_cast<bool>(IsWindowEnabled(control)) == enabled)
        return;
    EnableWindow(control, enabled);
    ShowHint(control, form::ShownHint(form::ControlOf(button)), enabled);
}

// A run does not return to the message loop until it ends, so what it changes is painted at
// once.
void TMainWindow::SetVisible(form::TIndicator indicator, bool visible)
{
    HWND control = Control(form::ControlOf(indicator));
    ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
    UpdateWindow(Window);
    UpdateWindow(control);
}

// A themed bar moves up to a new position gradually, on timers that a run, which does not
// return to the message loop, never lets fire; it goes down to one at once. So it is taken one
// step beyond the position and back.
void TMainWindow::SetProgress(int percent)
{
    HWND bar = Control(form::TControl::ProgressBar1);
    SendMessageW(bar, PBM_SETRANGE32, 0, 101);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(percent + 1), 0);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    UpdateWindow(bar);
}

form::TFunctionItem TMainWindow::SelectedFunction() const
{
    if (SendMessageW(Control(form::TControl::EncodeItem), BM_GETCHECK, 0, 0) == BST_CHECKED)
        return form::TFunctionItem::Encode;
    if (SendMessageW(Control(form::TControl::DecodeItem), BM_GETCHECK, 0, 0) == BST_CHECKED)
        return form::TFunctionItem::Decode;
    return form::TFunctionItem::None;
}

// Checking a radio button by message sends no click.
void TMainWindow::SelectFunction(form::TFunctionItem item)
{
    SendMessageW(Control(form::TControl::EncodeItem), BM_SETCHECK,
        item == form::TFunctionItem::Encode ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(Control(form::TControl::DecodeItem), BM_SETCHECK,
        item == form::TFunctionItem::Decode ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::optional<form::TControl> TMainWindow::FocusedControl() const
{
    HWND focused = GetFocus();
    if (!focused || !IsChild(Window, focused))
        return std::nullopt;
    return ControlWithId(GetDlgCtrlID(focused));
}

void TMainWindow::Focus(form::TControl control) { SetFocus(Control(control)); }

void TMainWindow::Close() { DestroyWindow(Window); }

} // namespace win32
