// The main window's behaviour.
#include "form/KelpoMain.h"

#include "engine/pcf_format.h"
#include "form/help_texts.h"
#include "form/window_description.h"
#include "names/name_text.h"
#include "names/seed_name.h"
#include "platform/code_page.h"
#include "platform/failure.h"

#include <exception>
#include <new>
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
    } catch (const std::bad_alloc&) {
        Dialogs.ErrorBox(ErrorBoxText(platform::NotEnoughMemoryText));
    } catch (const std::exception& failure) {
        Dialogs.ErrorBox(ErrorBoxText(failure.what()));
    }
    // What the user needs next is known once the handler has made all its changes.
    if (std::exchange(FocusPassedOn, false))
        View.Focus(ControlNeededNext());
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

// A control that is disabled while it has the focus would leave the keyboard with none, and the
// next tab stop is often Exit, where the next Return would end the program: the focus moves on
// first, to the control the user needs next, and again once the handler is done.
void TForm1::SetEnabled(TButton button, bool enabled)
{
    ButtonsEnabled[IndexOf(button)] = enabled;
    if (!enabled && View.FocusedControl() == ControlOf(button)) {
        View.Focus(ControlNeededNext());
        FocusPassedOn = true;
    }
    View.SetEnabled(button, enabled);
}

// The command that fills the first empty field a run needs; with all of them filled and Convert
// off (the seed was refused), Seed File for another seed. Where Figure File is off after a
// Cancel, only choosing the function anew brings it back.
TControl TForm1::ControlNeededNext() const
{
    const auto enabled = [this](TButton button) { return ButtonsEnabled[IndexOf(button)]; };
    if (!EncodeMode && !DecodeMode)
        return TControl::EncodeItem;
    if (SeedFile.empty())
        return TControl::SeedButton;
    if (EncodeMode && NewFile.empty())
        return enabled(TButton::TransferButton) ? TControl::TransferButton : TControl::EncodeItem;
    if (DecodeMode && DiffFile.empty())
        return TControl::DifferenceButton;
    return enabled(TButton::ConvertButton) ? TControl::ConvertButton : TControl::SeedButton;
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
        if (auto chosen = Dialogs.Execute(OpenDialog1))
            TakeSeedFile(std::move(*chosen));
    });
}

void TForm1::TransferButtonClick()
{
    Guarded([this] {
        if (auto chosen = Dialogs.Execute(OpenDialog1))
            TakeFigureFile(std::move(*chosen));
    });
}

void TForm1::DifferenceButtonClick()
{
    Guarded([this] {
        if (auto chosen = Dialogs.Execute(OpenDialog2))
            ReadDifferenceFile(std::move(*chosen));
    });
}

void TForm1::TakeSeedFile(std::string path)
{
    RememberChosenFile(OpenDialog1, path);
    SetText(TField::SeedFile, std::move(path));
}

void TForm1::TakeFigureFile(std::string path)
{
    RememberChosenFile(OpenDialog1, path);
    SetText(TField::NewFile, std::move(path));
    GuardOutput();
}

std::optional<TForm1::TDropAction> TForm1::DropActionFor(
    std::optional<TControl> onto, const std::vector<std::string>& paths) const
{
    if (paths.size() != 1 || !platform::RegularFileExists(paths.front()))
        return std::nullopt;
    const auto enabled = [this](TButton button) { return ButtonsEnabled[IndexOf(button)]; };
    const auto elsewhere = [&]() -> std::optional<TDropAction> {
        if (names::HasDifferenceFileEnding(paths.front()))
            return TDropAction::DecodeDifference;
        return std::nullopt;
    };
    if (!onto)
        return elsewhere();
    switch (*onto) {
    case TControl::SeedFile:
    case TControl::SeedButton:
        return TDropAction::Seed;
    case TControl::NewFile:
    case TControl::TransferButton:
        return enabled(TButton::TransferButton) ? std::optional(TDropAction::Figure) : std::nullopt;
    case TControl::DiffFile:
    case TControl::DifferenceButton:
        return enabled(TButton::DifferenceButton) ? std::optional(TDropAction::Difference)
                                                  : std::nullopt;
    default:
        return elsewhere();
    }
}

bool TForm1::TakesDrop(std::optional<TControl> onto, const std::vector<std::string>& paths) const
{
    return DropActionFor(onto, paths).has_value();
}

void TForm1::FilesDropped(std::optional<TControl> onto, const std::vector<std::string>& paths)
{
    const auto action = DropActionFor(onto, paths);
    if (!action)
        return;
    const std::string& path = paths.front();
    switch (*action) {
    case TDropAction::Seed:
        Guarded([&] { TakeSeedFile(path); });
        break;
    case TDropAction::Figure:
        Guarded([&] { TakeFigureFile(path); });
        break;
    case TDropAction::Difference:
        Guarded([&] { ReadDifferenceFile(path); });
        break;
    case TDropAction::DecodeDifference:
        OpenStartFiles({ .DifferenceFile = path });
        break;
    }
}

void TForm1::SelectAsByClick(TFunctionItem item)
{
    View.SelectFunction(item);
    FunctiongroupClick();
}

void TForm1::OpenStartFiles(const TStartFiles& files)
{
    if (files.Encode) {
        SelectAsByClick(TFunctionItem::Encode);
        Guarded([&] {
            TakeSeedFile(files.SeedFile);
            TakeFigureFile(files.FigureFile);
        });
    } else if (!files.DifferenceFile.empty()) {
        SelectAsByClick(TFunctionItem::Decode);
        Guarded([&] {
            if (!files.SeedFile.empty())
                TakeSeedFile(files.SeedFile);
            ReadDifferenceFile(files.DifferenceFile);
        });
    }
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
    GuardOutput();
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

TField TForm1::OutputField() const { return EncodeMode ? TField::DiffFile : TField::NewFile; }

// The file the user agrees to replace is the one the question was asked about, as it was then:
// its state is taken before the question, so that a change while the question is open counts.
std::optional<platform::TExistingTarget> TForm1::GuardOutput()
{
    const TField field = OutputField();
    const std::string& path = Text(field);
    const auto existing = platform::RegularFileState(path);
    const names::TGuardDecision decision = names::GuardExistingFile(
        path, EncodeMode ? names::DifferenceExistsQuestion : names::FigureExistsQuestion, Dialogs);
    switch (decision.Action) {
    case names::TGuardDecision::TAction::Keep:
        if (!existing)
            return platform::TExistingTarget::Keep;
        AgreedReplacement = TAgreedReplacement{ path, *existing };
        return platform::TExistingTarget::Replace;
    case names::TGuardDecision::TAction::UseName:
        SetText(field, decision.Name);
        return platform::TExistingTarget::Keep;
    case names::TGuardDecision::TAction::ClearFields:
        SetText(TField::DiffFile, {});
        SetText(TField::NewFile, {});
        SetEnabled(TButton::TransferButton, false);
        break;
    }
    return std::nullopt;
}

// Whatever is at the output's name now: nothing, and a file that appears there before the run
// ends is kept; what the user agreed to replace; or a file that appeared or changed since, which
// is asked about again.
std::optional<platform::TExistingTarget> TForm1::OutputPermission()
{
    const std::string& path = Text(OutputField());
    const auto existing = platform::RegularFileState(path);
    if (!existing)
        return platform::TExistingTarget::Keep;
    if (AgreedReplacement && AgreedReplacement->Path == path
        && AgreedReplacement->State == *existing)
        return platform::TExistingTarget::Replace;
    return GuardOutput();
}

engine::TRunRequest TForm1::CurrentRequest(platform::TExistingTarget existingOutput) const
{
    engine::TRunRequest request;
    request.ExistingOutput = existingOutput;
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
    Guarded([this] {
        if (const auto permission = OutputPermission())
            ShowOutcome(engine::RunConversion(CurrentRequest(*permission), *this));
    });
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
        // The file replaced is gone; the next run's output replaces nothing unasked.
        AgreedReplacement.reset();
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
