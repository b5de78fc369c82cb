// The main window: the Function group, the three path fields with their file commands,
// Convert, and the Help menu.
#pragma once

#include "engine/conversion.h"
#include "names/partner_names.h"
#include "ui/dialogs.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class TForm1;
}

class QLineEdit;

namespace ui {

class TForm1 : public QMainWindow, private engine::TRunView
{
    Q_OBJECT

public:
    // A window that shows its boxes and dialogs with Qt.
    explicit TForm1(QWidget* parent = nullptr);
    // A window that shows its boxes and dialogs through the given ones.
    explicit TForm1(TDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Each dialog shows its one entry as written here before the patterns, which list both
    // cases for dialogs that match case-sensitively.
    static constexpr const char* ObjFilter = "Obj Files (*.OBJ) (*.obj *.OBJ)";
    static constexpr const char* PcfFilter = "Poser Coded Figure Files (*.PCF) (*.pcf *.PCF)";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1(std::unique_ptr<TDialogs> ownDialogs, TDialogs* dialogs, QWidget* parent);

    void SeedButtonClick();
    void TransferButtonClick();
    void DifferenceButtonClick();
    void ConvertButtonClick();
    void ExitButtonClick();
    void FunctiongroupClick();
    void SeedFileChange();
    void NewFileChange();
    void DiffFileChange();
    void Instructions1Click();
    void About1Click();

    void ApplyConvertEnableRule();
    void ApplyGuardDecision(const names::TGuardDecision& decision, QLineEdit* field);
    engine::TRunRequest CurrentRequest() const;
    template <typename Body>
    void Guarded(Body&& body);

    // What a conversion run does to the window.
    void HideArrows() override;
    void DisableConvert() override;
    void ShowProgress(bool visible) override;
    void SetProgress(int percent) override;
    void Notice(std::string_view text) override;
    platform::TPromptAnswer OverwritePrompt(std::string_view question) override;
    void AlertBeep() override;

    const std::unique_ptr<Ui::TForm1> ui;
    const std::unique_ptr<TDialogs> OwnDialogs;
    TDialogs& Dialogs;
    bool EncodeMode = false;
    bool DecodeMode = false;
    // Seed File and Figure File share one dialog, so each offers the path last chosen by either.
    TOpenDialog OpenDialog1{ ObjFilter, {} };
    TOpenDialog OpenDialog2{ PcfFilter, {} };
};

} // namespace ui
