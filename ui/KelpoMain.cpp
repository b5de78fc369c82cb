// The main window.
#include "ui/KelpoMain.h"

#include "engine/pcf_format.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "ui/help_texts.h"
#include "ui/qt_dialogs.h"
#include "ui_KelpoMain.h"

#include <QButtonGroup>
#include <QColor>
#include <QEvent>
#include <QFontMetricsF>
#include <QPoint>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

// The images live in a static library, whose resources nothing else would pull in.
static void LoadWindowImages() { Q_INIT_RESOURCE(ui); }

namespace ui {
namespace {

QString ToQt(std::string_view text) { return QString::fromLocal8Bit(text.data(), text.size()); }

std::string ToPath(const QLineEdit* field) { return field->text().toLocal8Bit().toStdString(); }

double RelativeLuminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double lighter = std::max(RelativeLuminance(a), RelativeLuminance(b));
    const double darker = std::min(RelativeLuminance(a), RelativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The form description gives the window's place too, but a top-level form only takes its size
// from it.
constexpr QPoint FormPosition(222, 139);

const QColor ClassicDialogGrey(0xC0, 0xC0, 0xC0);
constexpr double ReadableContrast = 3.0;

// The form was laid out for a narrower font than this platform's sans serif. Labels grow to
// their text from where they stand, as labels that size themselves do.
void FitLabel(QLabel* label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

// A button keeps its size; a caption wider than the style's room for it is condensed just
// enough to fit.
void FitCaption(QPushButton* button)
{
    const double textWidth = QFontMetricsF(button->font()).horizontalAdvance(button->text());
    QStyleOptionButton captionless;
    captionless.initFrom(button);
    const int margins = button->style()
                            ->sizeFromContents(QStyle::CT_PushButton, &captionless, {}, button)
                            .width();
    const double available = button->width() - margins;
    if (textWidth <= available)
        return;
    QFont condensed = button->font();
    condensed.setStretch(static_cast<int>(std::floor(100 * available / textWidth)));
    button->setFont(condensed);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : TForm1(std::make_unique<TQtDialogs>(this), nullptr, parent)
{ }

TForm1::TForm1(TDialogs& dialogs, QWidget* parent)
    : TForm1(nullptr, &dialogs, parent)
{ }

TForm1::TForm1(std::unique_ptr<TDialogs> ownDialogs, TDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , OwnDialogs(std::move(ownDialogs))
    , Dialogs(dialogs ? *dialogs : *OwnDialogs)
{
    LoadWindowImages();
    ui->setupUi(this);
    move(FormPosition);
    for (QLabel* label : { ui->Label1, ui->Label2, ui->Label3 })
        FitLabel(label);
    for (QPushButton* button : { ui->SeedButton, ui->TransferButton, ui->ConvertButton,
             ui->ExitButton, ui->DifferenceButton })
        FitCaption(button);

    // The white labels were drawn for the classic grey dialog colour.
    if (ContrastRatio(Qt::white, palette().color(QPalette::Window)) < ReadableContrast) {
        QPalette classic = palette();
        classic.setColor(QPalette::Window, ClassicDialogGrey);
        setPalette(classic);
    }

    auto* functionItems = new QButtonGroup(this);
    functionItems->addButton(ui->EncodeItem, 0);
    functionItems->addButton(ui->DecodeItem, 1);
    connect(functionItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            FunctiongroupClick();
    });

    connect(ui->SeedFile, &QLineEdit::textChanged, this, &TForm1::SeedFileChange);
    connect(ui->NewFile, &QLineEdit::textChanged, this, &TForm1::NewFileChange);
    connect(ui->DiffFile, &QLineEdit::textChanged, this, &TForm1::DiffFileChange);
    connect(ui->SeedButton, &QPushButton::clicked, this, &TForm1::SeedButtonClick);
    connect(ui->TransferButton, &QPushButton::clicked, this, &TForm1::TransferButtonClick);
    connect(ui->DifferenceButton, &QPushButton::clicked, this, &TForm1::DifferenceButtonClick);
    connect(ui->ConvertButton, &QPushButton::clicked, this, &TForm1::ConvertButtonClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TForm1::ExitButtonClick);
    connect(ui->Instructions1, &QAction::triggered, this, &TForm1::Instructions1Click);
    connect(ui->About1, &QAction::triggered, this, &TForm1::About1Click);

    for (QWidget* button : { ui->TransferButton, ui->DifferenceButton, ui->ConvertButton })
        button->installEventFilter(this);
}

TForm1::~TForm1() = default;

// A disabled button shows no hint; Qt would show it.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !static_cast<QWidget*>(watched)->isEnabled())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Exceptions must not leave a slot (Qt treats that as undefined behaviour), and every failure
// is shown the same way.
template <typename Body>
void TForm1::Guarded(Body&& body)
{
    try {
        body();
    } catch (const std::exception& failure) {
        Dialogs.ErrorBox(failure.what());
    }
}

void TForm1::FunctiongroupClick()
{
    if (!ui->EncodeItem->isChecked() && !ui->DecodeItem->isChecked())
        return;
    const bool encode = ui->EncodeItem->isChecked();
    // Emptying the fields runs their change handlers with the flags still as they were.
    ui->DiffFile->clear();
    ui->NewFile->clear();
    EncodeMode = encode;
    DecodeMode = !encode;
    ui->TransferButton->setEnabled(encode);
    ui->DifferenceButton->setEnabled(!encode);
    ui->UpArrers->setVisible(!encode);
    ui->DnArrers->setVisible(encode);
    // Only Encode forgets the recorded seed name; Decode keeps it on show.
    if (encode)
        ui->Originalseed->clear();
}

void TForm1::ApplyConvertEnableRule()
{
    ui->ConvertButton->setEnabled(!ui->NewFile->text().isEmpty() && !ui->SeedFile->text().isEmpty()
        && !ui->DiffFile->text().isEmpty());
}

void TForm1::SeedFileChange() { ApplyConvertEnableRule(); }

void TForm1::DiffFileChange() { ApplyConvertEnableRule(); }

void TForm1::NewFileChange()
{
    if (EncodeMode) {
        if (const auto differenceName = names::DifferenceNameFor(ToPath(ui->NewFile)))
            ui->DiffFile->setText(ToQt(*differenceName));
    }
    ApplyConvertEnableRule();
}

void TForm1::SeedButtonClick()
{
    if (const auto chosen = Dialogs.Execute(OpenDialog1)) {
        OpenDialog1.FileName = *chosen;
        ui->SeedFile->setText(*chosen);
    }
}

void TForm1::TransferButtonClick()
{
    const auto chosen = Dialogs.Execute(OpenDialog1);
    if (!chosen)
        return;
    OpenDialog1.FileName = *chosen;
    ui->NewFile->setText(*chosen);
    ApplyGuardDecision(
        names::GuardExistingFile(ToPath(ui->DiffFile), names::DifferenceExistsQuestion, Dialogs),
        ui->DiffFile);
}

void TForm1::DifferenceButtonClick()
{
    const auto chosen = Dialogs.Execute(OpenDialog2);
    if (!chosen)
        return;
    OpenDialog2.FileName = *chosen;
    ui->DiffFile->setText(*chosen);
    Guarded([this] {
        auto difference = platform::TInputFile::Open(ToPath(ui->DiffFile));
        // The size itself is not needed, but a file beyond the 32-bit range fails here.
        difference.Size();
        const auto header = engine::ReadPcfHeader(difference,
            [this](const std::string& seedName) { ui->Originalseed->setText(ToQt(seedName)); });
        if (!header) {
            Dialogs.AlertBeep();
            Dialogs.Notice(engine::InvalidPcfFormatText);
            difference.Close();
            return;
        }
        ui->NewFile->setText(ToQt(names::FigureNameFor(ToPath(ui->DiffFile))));
        ApplyGuardDecision(
            names::GuardExistingFile(ToPath(ui->NewFile), names::FigureExistsQuestion, Dialogs),
            ui->NewFile);
        difference.Close();
    });
}

void TForm1::ApplyGuardDecision(const names::TGuardDecision& decision, QLineEdit* field)
{
    switch (decision.Action) {
    case names::TGuardDecision::TAction::Keep:
        break;
    case names::TGuardDecision::TAction::UseName:
        field->setText(ToQt(decision.Name));
        break;
    case names::TGuardDecision::TAction::ClearFields:
        ui->DiffFile->clear();
        ui->NewFile->clear();
        ui->TransferButton->setEnabled(false);
        break;
    }
}

engine::TRunRequest TForm1::CurrentRequest() const
{
    engine::TRunRequest request;
    request.EncodeMode = EncodeMode;
    request.DecodeMode = DecodeMode;
    request.SeedFile = ToPath(ui->SeedFile);
    request.NewFile = ToPath(ui->NewFile);
    request.DiffFile = ToPath(ui->DiffFile);
    request.Originalseed = ToPath(ui->Originalseed);
    return request;
}

void TForm1::ConvertButtonClick()
{
    Guarded([this] { engine::RunConversion(CurrentRequest(), *this); });
}

void TForm1::ExitButtonClick() { close(); }

void TForm1::Instructions1Click() { Dialogs.Notice(IntroductionText); }

void TForm1::About1Click() { Dialogs.Notice(AboutText); }

void TForm1::HideArrows()
{
    ui->UpArrers->hide();
    ui->DnArrers->hide();
}

void TForm1::DisableConvert() { ui->ConvertButton->setEnabled(false); }

// The run does not return to the event loop, so the bar is painted at once; only when it
// changes, so that painting costs a long run nearly nothing.
void TForm1::ShowProgress(bool visible)
{
    if (visible == ui->ProgressBar1->isVisible())
        return;
    ui->ProgressBar1->setVisible(visible);
    if (visible)
        ui->ProgressBar1->repaint();
}

void TForm1::SetProgress(int percent)
{
    if (percent == ui->ProgressBar1->value())
        return;
    ui->ProgressBar1->setValue(percent);
    ui->ProgressBar1->repaint();
}

void TForm1::Notice(std::string_view text) { Dialogs.Notice(text); }

platform::TPromptAnswer TForm1::OverwritePrompt(std::string_view question)
{
    return Dialogs.OverwritePrompt(question);
}

void TForm1::AlertBeep() { Dialogs.AlertBeep(); }

} // namespace ui
