// The main window's behaviour, in no toolkit: the Function group, the three path fields with
// their file commands, Convert and the Help menu. Every front end drives one TForm1.
#pragma once

#include "engine/conversion.h"
#include "form/dialogs.h"
#include "form/form_view.h"
#include "form/start_arguments.h"
#include "names/partner_names.h"

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace form {

class TForm1 : private engine::TRunProgress
{
public:
    // A form over a view in which no function is selected; it changes the view first in
    // FormCreate. View and dialogs must outlive the form.
    TForm1(TFormView& view, TDialogs& dialogs);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The window's creation, once the view's controls exist: the form puts them in the starting
    // state its description gives, whatever state the view made them in.
    void FormCreate();

    // The handlers a view calls, each for the event of the control it is named after. A
    // failure never leaves them: the error box shows it, and the form stays usable.
    // FunctiongroupClick may be called for any click on the group: selecting the item the form
    // already acts on runs nothing.
    void FunctiongroupClick();
    void SeedButtonClick();
    void TransferButtonClick();
    void DifferenceButtonClick();
    void ConvertButtonClick();
    void ExitButtonClick();
    void Instructions1Click();
    void About1Click();

    // Files dragged from a file manager, over a control of the window or none: whether dropping
    // them there does anything, and the drop. One file dropped on a path field or its button is
    // chosen as with that button, when it is enabled; a difference file dropped anywhere else is
    // opened for Decode, as at the start. Several files, a folder, or a disabled field take none.
    bool TakesDrop(std::optional<TControl> onto, const std::vector<std::string>& paths) const;
    void FilesDropped(std::optional<TControl> onto, const std::vector<std::string>& paths);

    // What a start with files does once the window is up: as if the user had selected the
    // function and chosen each file with its button, the seed first.
    void OpenStartFiles(const TStartFiles& files);

private:
    // A field's change handler runs whenever the form changes that field's text, also from
    // another handler, and not when the field is given the text it already holds. The form runs
    // them itself, so no view passes its controls' change notifications on.
    void SeedFileChange();
    void NewFileChange();
    void DiffFileChange();

    // Seed File and Figure File after their dialog.
    void TakeSeedFile(std::string path);
    void TakeFigureFile(std::string path);
    // Difference File after its dialog: the path into DiffFile, the recorded seed name shown,
    // the figure named after the file, and the question if that figure exists.
    void ReadDifferenceFile(std::string path);
    // A path chosen through the dialog or given at start: the dialog offers it again, and both
    // open in its folder.
    void RememberChosenFile(TOpenDialog& dialog, const std::string& path);

    void SelectAsByClick(TFunctionItem item);
    // The button whose choice a drop stands for; nothing where the drop takes no file.
    enum class TDropAction { Seed, Figure, Difference, DecodeDifference };
    std::optional<TDropAction> DropActionFor(
        std::optional<TControl> onto, const std::vector<std::string>& paths) const;
    std::string& Text(TField field);
    void SetText(TField field, std::string text);
    void SetEnabled(TButton button, bool enabled);
    TControl ControlNeededNext() const;
    void ApplyConvertEnableRule();
    // The field the run writes: the difference file for Encode, the figure for Decode.
    TField OutputField() const;
    // Asks before an existing file at the output's name is replaced, and beeps: whether the run
    // may replace a file there, or nothing when the user cancelled, which empties the fields.
    std::optional<platform::TExistingTarget> GuardOutput();
    // Whether Convert may write its output, asking again where needed.
    std::optional<platform::TExistingTarget> OutputPermission();
    engine::TRunRequest CurrentRequest(platform::TExistingTarget existingOutput) const;
    template <typename Body>
    void Guarded(Body&& body);

    // What a conversion run shows in the window while it goes, and once it has ended.
    void ConversionBegins() override;
    void ShowProgress(bool visible) override;
    void SetProgress(int percent) override;
    void ShowOutcome(engine::TRunOutcome outcome);

    TFormView& View;
    TDialogs& Dialogs;
    bool EncodeMode = false;
    bool DecodeMode = false;
    std::string SeedFile;
    std::string NewFile;
    std::string DiffFile;
    std::string Originalseed;
    std::array<bool, std::size(Buttons)> ButtonsEnabled{};
    // The focus left a button the handler disabled.
    bool FocusPassedOn = false;
    // The existing file the user last agreed to replace, as it was when asked.
    struct TAgreedReplacement
    {
        std::string Path;
        platform::TFileState State;
    };
    std::optional<TAgreedReplacement> AgreedReplacement;
    // A run reports the bar on every block; the view hears of changes only.
    bool ProgressVisible = false;
    int ProgressPosition = 0;
    // Seed File and Figure File share one dialog, so each offers the path last chosen by either.
    TOpenDialog OpenDialog1{ "Obj Files (*.OBJ)", "*.obj", {}, {} };
    TOpenDialog OpenDialog2{ "Poser Coded Figure Files (*.PCF)", "*.pcf", {}, {} };
};

} // namespace form
