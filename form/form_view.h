// What the window's behaviour asks of the controls of a front end, in no toolkit's terms.
#pragma once

#include <optional>
#include <string>

namespace form {

// Every control of the window, as window_description.h describes them.
enum class TControl;

// The four text fields. The user cannot type into any of them: the form puts every text there.
enum class TField { SeedFile, NewFile, DiffFile, Originalseed };
inline constexpr TField Fields[]
    = { TField::SeedFile, TField::NewFile, TField::DiffFile, TField::Originalseed };

// The buttons whose enabled state the form changes; the others stay enabled.
enum class TButton { TransferButton, DifferenceButton, ConvertButton };
inline constexpr TButton Buttons[]
    = { TButton::TransferButton, TButton::DifferenceButton, TButton::ConvertButton };

// What shows in the band between the figure field and the difference field.
enum class TIndicator { UpArrers, DnArrers, ProgressBar1 };
inline constexpr TIndicator Indicators[]
    = { TIndicator::UpArrers, TIndicator::DnArrers, TIndicator::ProgressBar1 };

enum class TFunctionItem { None, Encode, Decode };

// Implemented by each front end with its controls, and by the tests' fake. The form changes a
// control only through these calls and reads back nothing but the Function group's selection and
// where the focus is; every call changes what the control shows, so none of them may notify the
// form in turn.
class TFormView
{
public:
    virtual ~TFormView() = default;

    // The field's text: a path as the exact bytes the file system gives (UTF-8 wherever the
    // system names files in it), or the recorded seed name read as UTF-8 text, as the window
    // shows it; the view shows it in its own encoding.
    virtual void ShowText(TField field, const std::string& text) = 0;
    virtual void SetEnabled(TButton button, bool enabled) = 0;
    // A conversion does not return to the event loop until it ends, so the view shows the
    // progress bar's visibility and position at once.
    virtual void SetVisible(TIndicator indicator, bool visible) = 0;
    // 0..100.
    virtual void SetProgress(int percent) = 0;
    // The item the user has selected in the Function group, None until the first choice.
    virtual TFunctionItem SelectedFunction() const = 0;
    // Shows the item as selected, as the user's click would, but without its click's event.
    virtual void SelectFunction(TFunctionItem item) = 0;
    // The control that has the keyboard focus, when one of the window's controls has it.
    virtual std::optional<TControl> FocusedControl() const = 0;
    // Gives the control the keyboard focus, as Tab would.
    virtual void Focus(TControl control) = 0;
    // Closes the main window, which ends the program.
    virtual void Close() = 0;
};

} // namespace form
