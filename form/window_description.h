// The main window as it is designed, in no toolkit's terms: every control with its place, caption,
// hint, tab stop and starting state; its menu; the window's title, place and size; its fonts and
// colours. Both windows build their controls and menu from this description, and the tests read
// the design from it: a change to the design is made here, once.
#pragma once

#include "form/form_view.h"
#include "form/menu_description.h"
#include "kelpo_version.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace form {

// The design's pixels: at 96 dots per inch, where one is one pixel of the screen.
inline constexpr int DesignDotsPerInch = 96;

struct TBounds
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TBounds&, const TBounds&) = default;
};

// A length or place in the design's pixels, none of them negative, as pixels of a screen of the
// given dots per inch, rounded to the nearest as Windows rounds it (MulDiv).
constexpr int Scaled(int designPixels, int dotsPerInch)
{
    return (designPixels * dotsPerInch + DesignDotsPerInch / 2) / DesignDotsPerInch;
}

// The bounds on such a screen. Their edges are scaled, not their sizes, so that controls that
// meet or line up in the design still do.
constexpr TBounds Scaled(const TBounds& bounds, int dotsPerInch)
{
    const int left = Scaled(bounds.Left, dotsPerInch);
    const int top = Scaled(bounds.Top, dotsPerInch);
    return { left, top, Scaled(bounds.Left + bounds.Width, dotsPerInch) - left,
        Scaled(bounds.Top + bounds.Height, dotsPerInch) - top };
}

enum class TControlKind {
    Label,
    Image,
    Field,
    PushButton,
    GroupBox,
    RadioItem,
    Panel,
    ProgressBar
};

// The two titles stand out in large white letters; every other text is in the form's font.
enum class TTextStyle { Form, Title };

// Every control of the window, in the order of Controls below.
enum class TControl {
    Label1,
    Label2,
    Logo,
    UpArrers,
    DnArrers,
    SeedFile,
    SeedButton,
    TransferButton,
    NewFile,
    ConvertButton,
    ExitButton,
    Functiongroup,
    EncodeItem,
    DecodeItem,
    DiffFile,
    DifferenceButton,
    Panel1,
    Originalseed,
    Label3,
    ProgressBar1,
};

struct TControlDescription
{
    TControl Control;
    // The name each front end and every test knows the control by (its object name in Qt).
    std::string_view Name;
    TControlKind Kind;
    // The group box or panel the control lies in; none for the window's client area.
    std::optional<TControl> Container = {};
    // In the client area of its container, or of the window.
    TBounds Bounds;
    // UTF-8, as every text here.
    std::string_view Caption = {};
    // What a screen reader calls a control that has no caption: what it holds or shows. One
    // with a caption is called by it.
    std::string_view AccessibleName = {};
    // Shown while the mouse rests on the control, when it is enabled.
    std::string_view Hint = {};
    // Where Tab comes to the control, counted from 1; 0 for a control that takes no focus.
    int TabPosition = 0;
    bool StartsEnabled = true;
    bool StartsVisible = true;
    TTextStyle Style = TTextStyle::Form;
};

inline constexpr std::string_view Panel1Hint
    = "File name of original seed file appears here once a difference file has been selected";

inline constexpr TControlDescription Controls[] = {
    { .Control = TControl::Label1,
        .Name = "Label1",
        .Kind = TControlKind::Label,
        .Bounds = { 200, 16, 118, 29 },
        .Caption = "Kelpo " KELPO_VERSION,
        .Hint = "Facilitates movement of OBJ files without infringing copyright",
        .Style = TTextStyle::Title },
    { .Control = TControl::Label2,
        .Name = "Label2",
        .Kind = TControlKind::Label,
        .Bounds = { 177, 347, 128, 29 },
        .Caption = "\u00A9 Quillmesh",
        .Hint = "Free to use and to share, with no warranty. Contact: the Quillmesh project",
        .Style = TTextStyle::Title },
    { .Control = TControl::Logo,
        .Name = "Logo",
        .Kind = TControlKind::Image,
        .Bounds = { 32, 8, 153, 49 },
        .AccessibleName = "Quillmesh logo",
        .Hint = "Quillmesh is a suite of programs for manipulating files in .OBJ format. Kelpo "
                "lets you share a modified figure without its original." },
    { .Control = TControl::UpArrers,
        .Name = "UpArrers",
        .Kind = TControlKind::Image,
        .Bounds = { 53, 195, 233, 36 },
        .AccessibleName = "Decode arrows",
        .StartsVisible = false },
    { .Control = TControl::DnArrers,
        .Name = "DnArrers",
        .Kind = TControlKind::Image,
        .Bounds = { 53, 195, 235, 33 },
        .AccessibleName = "Encode arrows",
        .StartsVisible = false },
    { .Control = TControl::SeedFile,
        .Name = "SeedFile",
        .Kind = TControlKind::Field,
        .Bounds = { 32, 130, 273, 21 },
        .AccessibleName = "Seed file path",
        .Hint = "Path and file name for original Poser figure",
        .TabPosition = 1 },
    { .Control = TControl::SeedButton,
        .Name = "SeedButton",
        .Kind = TControlKind::PushButton,
        .Bounds = { 318, 120, 83, 33 },
        .Caption = "Seed File",
        .Hint = "Select original Poser figure",
        .TabPosition = 2 },
    { .Control = TControl::TransferButton,
        .Name = "TransferButton",
        .Kind = TControlKind::PushButton,
        .Bounds = { 318, 160, 83, 33 },
        .Caption = "Figure File",
        .Hint = "Select modified Poser figure",
        .TabPosition = 3,
        .StartsEnabled = false },
    { .Control = TControl::NewFile,
        .Name = "NewFile",
        .Kind = TControlKind::Field,
        .Bounds = { 32, 170, 273, 21 },
        .AccessibleName = "Figure file path",
        .Hint = "Path and file name for modified Poser figure",
        .TabPosition = 4 },
    { .Control = TControl::ConvertButton,
        .Name = "ConvertButton",
        .Kind = TControlKind::PushButton,
        .Bounds = { 318, 288, 83, 33 },
        .Caption = "Convert",
        .Hint = "Click to perform conversion",
        .TabPosition = 5,
        .StartsEnabled = false },
    { .Control = TControl::ExitButton,
        .Name = "ExitButton",
        .Kind = TControlKind::PushButton,
        .Bounds = { 34, 343, 75, 33 },
        .Caption = "Exit",
        .Hint = "Quit Quillmesh Kelpo",
        .TabPosition = 6 },
    { .Control = TControl::Functiongroup,
        .Name = "Functiongroup",
        .Kind = TControlKind::GroupBox,
        .Bounds = { 32, 272, 273, 57 },
        .Caption = "Function",
        .Hint = "Use Encode to create difference (.pcf) file.  Use Decode to reconstitute "
                "modified Poser figure" },
    { .Control = TControl::EncodeItem,
        .Name = "EncodeItem",
        .Kind = TControlKind::RadioItem,
        .Container = TControl::Functiongroup,
        .Bounds = { 8, 20, 120, 17 },
        .Caption = "Encode",
        .TabPosition = 7 },
    { .Control = TControl::DecodeItem,
        .Name = "DecodeItem",
        .Kind = TControlKind::RadioItem,
        .Container = TControl::Functiongroup,
        .Bounds = { 8, 37, 120, 17 },
        .Caption = "Decode",
        .TabPosition = 8 },
    { .Control = TControl::DiffFile,
        .Name = "DiffFile",
        .Kind = TControlKind::Field,
        .Bounds = { 33, 234, 273, 21 },
        .AccessibleName = "Difference file path",
        .Hint = "Path and file name for difference file",
        .TabPosition = 9 },
    { .Control = TControl::DifferenceButton,
        .Name = "DifferenceButton",
        .Kind = TControlKind::PushButton,
        .Bounds = { 320, 224, 81, 33 },
        .Caption = "Difference File",
        .Hint = "Select difference file for modified Poser figure",
        .TabPosition = 10,
        .StartsEnabled = false },
    { .Control = TControl::Panel1,
        .Name = "Panel1",
        .Kind = TControlKind::Panel,
        .Bounds = { 32, 72, 273, 41 },
        .AccessibleName = "Original seed file",
        .Hint = Panel1Hint },
    { .Control = TControl::Originalseed,
        .Name = "Originalseed",
        .Kind = TControlKind::Field,
        .Container = TControl::Panel1,
        .Bounds = { 16, 8, 129, 21 },
        .AccessibleName = "Original seed file name",
        .TabPosition = 11 },
    { .Control = TControl::Label3,
        .Name = "Label3",
        .Kind = TControlKind::Label,
        .Container = TControl::Panel1,
        .Bounds = { 157, 11, 82, 13 },
        .Caption = "Original Seed File",
        .Hint = Panel1Hint },
    { .Control = TControl::ProgressBar1,
        .Name = "ProgressBar1",
        .Kind = TControlKind::ProgressBar,
        .Bounds = { 33, 200, 273, 25 },
        .AccessibleName = "Conversion progress",
        .StartsVisible = false },
};

static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(Controls); ++i)
            if (static_cast<std::size_t>(Controls[i].Control) != i)
                return false;
        return true;
    }(),
    "Controls lists every control in the order of TControl");

constexpr const TControlDescription& Describe(TControl control)
{
    return Controls[static_cast<std::size_t>(control)];
}

// The control that shows what the form puts in the field, the button or the indicator.
TControl ControlOf(TField field);
TControl ControlOf(TButton button);
TControl ControlOf(TIndicator indicator);

// The hint the control shows: its own, or where it has none, its container's.
std::string_view ShownHint(TControl control);

// What a screen reader calls the control: its accessible name, or where it has none, its caption.
std::string_view AccessibleNameOf(TControl control);

// The controls Tab comes to, in the order it comes to them.
std::vector<TControl> TabOrder();

// The window's menu bar holds one menu, Help, whose items run the form's handlers of their names.
#define KELPO_MENU_COMMAND(name, caption) name,
enum class TMenuCommand { KELPO_HELP_MENU_ITEMS(KELPO_MENU_COMMAND) };
#undef KELPO_MENU_COMMAND

struct TMenuItemDescription
{
    TMenuCommand Command;
    std::string_view Name;
    std::string_view Caption;
};

struct TMenuDescription
{
    std::string_view BarName;
    std::string_view Name;
    std::string_view Caption;
    std::span<const TMenuItemDescription> Items;
};

#define KELPO_MENU_ITEM(name, caption) { TMenuCommand::name, #name, caption },
inline constexpr TMenuItemDescription HelpItems[] = { KELPO_HELP_MENU_ITEMS(KELPO_MENU_ITEM) };
#undef KELPO_MENU_ITEM

inline constexpr TMenuDescription HelpMenu{ KELPO_MENU_BAR_NAME, KELPO_HELP_MENU_NAME,
    KELPO_HELP_MENU_CAPTION, HelpItems };

struct TWindowDescription
{
    std::string_view Title;
    // The window's place on the screen and its outer size.
    TBounds Bounds;
    // The client area the controls were laid out in; a smaller window scrolls over it.
    int ClientWidth;
    int ClientHeight;
};

inline constexpr TWindowDescription MainWindow{ "Quillmesh Kelpo " KELPO_VERSION,
    { 222, 139, 442, 446 }, 410, 380 };

struct TFontDescription
{
    std::string_view Family;
    int Points;
};

inline constexpr TFontDescription FormFont{ "MS Sans Serif", 8 };
inline constexpr TFontDescription TitleFont{ "MS Sans Serif", 18 };

// The height of the font's characters in pixels of a screen of the given dots per inch, so that
// it keeps its size in points; rounded as Windows rounds it.
constexpr int PixelHeight(const TFontDescription& font, int dotsPerInch = DesignDotsPerInch)
{
    return (font.Points * dotsPerInch + 36) / 72;
}

// The room a push button's caption keeps from the button's edges, in the design's pixels: its
// frame and the focus rectangle drawn inside it.
inline constexpr int CaptionMarginX = 4;
inline constexpr int CaptionMarginY = 3;

// The caption broken at its spaces into as few lines as fit the room, each as long as fits, so
// that it keeps its margin at every scale; width measures a line as the button draws it. A word
// longer than the room stands on a line of its own.
std::string WrappedCaption(
    std::string_view caption, int room, const std::function<int(std::string_view)>& width);

struct TColour
{
    int Red;
    int Green;
    int Blue;

    friend bool operator==(const TColour&, const TColour&) = default;
};

// The designed look, for a light theme (form/window_colours.h): white titles on the system's
// dialog colour, or on the classic grey they were drawn for where they could not be read on it.
inline constexpr TColour TitleColour{ 0xFF, 0xFF, 0xFF };
inline constexpr TColour ClassicDialogGrey{ 0xC0, 0xC0, 0xC0 };

} // namespace form
