// The main window's behaviour.
#include "form/KelpoMain.h"

#include "engine/pcf_format.h"
#include "form/help_texts.h"
#include "form/window_description.h"
#include "names/name_text.h"
#include "names/seed_name.h"
#include "platform/code_page.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace form {
namespace {

std::size_t IndexOf(TButton button) { return static_cast<std::size_t>(button); }

} // namespace

TForm1::TForm1(TFormView& view, TDialogs& dialogs)
    : View(view)
    , Dialogs(dialogs)
{ }

void TForm1::FormCreate()
{
    for (const TField field : Fields)
        View.ShowText(field, Text(field));
    for (const TButton button : Buttons)
        SetEnabled(button, Describe(ControlOf(button)).StartsEnabled);
    for (const TIndicator indicator : Indicators)
        View.SetVisible(indicator, Describe(ControlOf(indicator)).StartsVisible);
}

// A failure must not leave a handler: no toolkit passes an exception on from its event
// handling (Qt calls it undefined behaviour), and every failure is shown the same way. Only the
// handlers a view calls are guarded, so that a failure ends the whole handler at once, not just
// the change handler it happened in.
template <typename Body>
void TForm1::Guarded(Body&& body)
{
    try {
        body();
    } catch (const std::exception& failure) {
        Dialogs.ErrorBox(ErrorBoxText(failure.what()));
    }
}

std::string& TForm1::Text(TField field)
{
    switch (field) {
    case TField::SeedFile:
        return SeedFile;
    case TField::NewFile:
        return NewFile;
    case TField::DiffFile:
        return DiffFile;
    case TField::Originalseed:
        break;
    }
    return Originalseed;
}

void TForm1::SetText(TField field, std::string text)
{
    std::string& held = Text(field);
    if (held == text)
        return;
    held = std::move(text);
    // The form keeps the recorded seed name's bytes for the run's check, and shows them readably.
    View.ShowText(field,
        field == TField::Originalseed ? names::ReadableSeedName(held, platform::UserAnsiCodePage())
                                      : held);
    switch (field) {
    case TField::SeedFile:
        SeedFileChange();
        break;
    case TField::NewFile:
        NewFileChange();
        break;
    case TField::DiffFile:
        DiffFileChange();
        break;
    case TField::Originalseed:
        break;
    }
}

// A control that is disabled while it has the focus would leave the keyboard with none, and Tab
// with nowhere to start: the focus moves on first, to where Tab would take it, as in a dialog.
void TForm1::SetEnabled(TButton button, bool enabled)
{
    ButtonsEnabled[IndexOf(button)] = enabled;
    if (!enabled && View.FocusedControl() == ControlOf(button))
        View.Focus(NextEnabledTabStop(ControlOf(button)));
    View.SetEnabled(button, enabled);
}

// The tab stops after the control's, from the last one round to the first, passing over the
// buttons the form holds disabled; the form changes no other control's enabled state.
TControl TForm1::NextEnabledTabStop(TControl control) const
{
    const auto isEnabled = [this](TControl candidate) {
        return std::ranges::none_of(Buttons, [&](TButton button) {
            return ControlOf(button) == candidate && !ButtonsEnabled[IndexOf(button)];
        });
    };
    const std::vector<TControl> order = TabOrder();
    const auto from = static_cast<std::size_t>(std::ranges::find(order, control) - order.begin());
    for (std::size_t step = 1; step < order.size(); ++step)
        if (const TControl candidate = order[(from + step) % order.size()]; isEnabled(candidate))
            return candidate;
    return control;
}

void TForm1::FunctiongroupClick()
{
    Guarded([this] {
        const TFunctionItem item = View.SelectedFunction();
        if (item == TFunctionItem::None
            || (item == TFunctionItem::Encode ? EncodeMode : DecodeMode))
            return;
        const bool encode = item == TFunctionItem::Encode;
        // Emptying the fields runs their change handlers with the flags still as they were.
        SetText(TField::DiffFile, {});
        SetText(TField::NewFile, {});
        EncodeMode = encode;
        DecodeMode = !encode;
        SetEnabled(TButton::TransferButton, encode);
        SetEnabled(TButton::DifferenceButton, !encode);
        View.SetVisible(TIndicator::UpArrers, !encode);
        View.SetVisible(TIndicator::DnArrers, encode);
        // Only Encode forgets the recorded seed name; Decode keeps it on show.
        if (encode)
            SetText(TField::Originalseed, {});
    });
}

void TForm1::ApplyConvertEnableRule()
{
    SetEnabled(TButton::ConvertButton, !NewFile.empty() && !SeedFile.empty() && !DiffFile.empty());
}

void TForm1::SeedFileChange() { ApplyConvertEnableRule(); }

void TForm1::DiffFileChange() { ApplyConvertEnableRule(); }

void TForm1::NewFileChange()
{
    if (EncodeMode) {
        if (auto differenceName = names::DifferenceNameFor(NewFile))
            SetText(TField::DiffFile, std::move(*differenceName));
    }
    ApplyConvertEnableRule();
}

void TForm1::SeedButtonClick()
{
    Guarded([this] {
        if (auto chosen = Dialogs.Execute(OpenDialog1)) {
            RememberChosenFile(OpenDialog1, *chosen);
            SetText(TField::SeedFile, std::move(*chosen));
        }
    });
}

void TForm1::TransferButtonClick()
{
    Guarded([this] {
        auto chosen = Dialogs.Execute(OpenDialog1);
        if (!chosen)
            return;
        RememberChosenFile(OpenDialog1, *chosen);
        SetText(TField::NewFile, std::move(*chosen));
        ApplyGuardDecision(
            names::GuardExistingFile(DiffFile, names::DifferenceExistsQuestion, Dialogs),
            TField::DiffFile);
    });
}

void TForm1::DifferenceButtonClick()
{
    Guarded([this] {
        if (auto chosen = Dialogs.Execute(OpenDialog2))
            ReadDifferenceFile(std::move(*chosen));
    });
}

void TForm1::OpenDifferenceFile(const std::string& path)
{
    View.SelectFunction(TFunctionItem::Decode);
    FunctiongroupClick();
    Guarded([this, &path] { ReadDifferenceFile(path); });
}

void TForm1::ReadDifferenceFile(std::string path)
{
    RememberChosenFile(OpenDialog2, path);
    SetText(TField::DiffFile, std::move(path));
    auto difference = engine::OpenDifferenceFile(
        DiffFile, [this](const std::string& seedName) { SetText(TField::Originalseed, seedName); });
    if (!difference) {
        Dialogs.AlertBeep();
        Dialogs.Notice(engine::InvalidPcfFormatText);
        return;
    }
    SetText(TField::NewFile, names::FigureNameFor(DiffFile));
    ApplyGuardDecision(
        names::GuardExistingFile(NewFile, names::FigureExistsQuestion, Dialogs), TField::NewFile);
    difference->Input.Close();
}

// The user's files of one task lie together: each dialog opens where the last file was found,
// whichever dialog found it, and forgets a path of its own that lies elsewhere, which would take
// it back there.
void TForm1::RememberChosenFile(TOpenDialog& dialog, const std::string& path)
{
    dialog.FileName = path;
    for (TOpenDialog* each : { &OpenDialog1, &OpenDialog2 }) {
        each->InitialFolder = names::FolderOf(path);
        if (names::FolderOf(each->FileName) != each->InitialFolder)
            each->FileName.clear();
    }
}

void TForm1::ApplyGuardDecision(const names::TGuardDecision& decision, TField field)
{
    switch (decision.Action) {
    case names::TGuardDecision::TAction::Keep:
        break;
    case names::TGuardDecision::TAction::UseName:
        SetText(field, decision.Name);
        break;
    case names::TGuardDecision::TAction::ClearFields:
        SetText(TField::DiffFile, {});
        SetText(TField::NewFile, {});
        SetEnabled(TButton::TransferButton, false);
        break;
    }
}

engine::TRunRequest TForm1::CurrentRequest() const
{
    engine::TRunRequest request;
    request.EncodeMode = EncodeMode;
    request.DecodeMode = DecodeMode;
    request.SeedFile = SeedFile;
    request.NewFile = NewFile;
    request.DiffFile = DiffFile;
    request.Originalseed = Originalseed;
    return request;
}

void TForm1::ConvertButtonClick()
{
    Guarded([this] { ShowOutcome(engine::RunConversion(CurrentRequest(), *this)); });
}

void TForm1::ExitButtonClick()
{
    Guarded([this] { View.Close(); });
}

void TForm1::Instructions1Click()
{
    Guarded([this] { Dialogs.Notice(IntroductionText); });
}

void TForm1::About1Click()
{
    Guarded([this] { Dialogs.Notice(AboutText); });
}

void TForm1::ConversionBegins()
{
    View.SetVisible(TIndicator::UpArrers, false);
    View.SetVisible(TIndicator::DnArrers, false);
}

void TForm1::ShowProgress(bool visible)
{
    if (visible == ProgressVisible)
        return;
    ProgressVisible = visible;
    View.SetVisible(TIndicator::ProgressBar1, visible);
}

void TForm1::SetProgress(int percent)
{
    if (percent == ProgressPosition)
        return;
    ProgressPosition = percent;
    View.SetProgress(percent);
}

void TForm1::ShowOutcome(engine::TRunOutcome outcome)
{
    switch (outcome) {
    case engine::TRunOutcome::Completed:
        Dialogs.AlertBeep();
        Dialogs.Notice(engine::ConversionCompleteText);
        break;
    case engine::TRunOutcome::WrongSeed:
        // Another seed must be chosen before Convert can run again.
        SetEnabled(TButton::ConvertButton, false);
        Dialogs.AlertBeep();
        Dialogs.Notice(engine::WrongSeedFileText);
        break;
    case engine::TRunOutcome::NotADifferenceFile:
        Dialogs.AlertBeep();
        Dialogs.Notice(engine::InvalidPcfFormatText);
        break;
    }
}

} // namespace form
