// The main window on Qt.
#include "ui/main_window.h"

#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"
#include "ui_KelpoMain.h"

#include <QButtonGroup>
#include <QColor>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPoint>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <cmath>

// The images live in a static library, whose resources nothing else would pull in.
static void LoadWindowImages() { Q_INIT_RESOURCE(ui); }

namespace ui {
namespace {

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

TMainWindow::TMainWindow(QWidget* parent)
    : TMainWindow(std::make_unique<TQtDialogs>(this), nullptr, parent)
{ }

TMainWindow::TMainWindow(form::TDialogs& dialogs, QWidget* parent)
    : TMainWindow(nullptr, &dialogs, parent)
{ }

TMainWindow::TMainWindow(
    std::unique_ptr<form::TDialogs> ownDialogs, form::TDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , OwnDialogs(std::move(ownDialogs))
    , FunctionItems(new QButtonGroup(this))
    , Form(*this, dialogs ? *dialogs : *OwnDialogs)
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

    // Each signal to the form's handler of the same name. The fields' change notifications are
    // not among them: the form runs its change handlers itself.
    const auto forward = [this](auto* control, auto signal, void (form::TForm1::*handler)()) {
        connect(control, signal, this, [this, handler] { (Form.*handler)(); });
    };
    forward(ui->SeedButton, &QPushButton::clicked, &form::TForm1::SeedButtonClick);
    forward(ui->TransferButton, &QPushButton::clicked, &form::TForm1::TransferButtonClick);
    forward(ui->DifferenceButton, &QPushButton::clicked, &form::TForm1::DifferenceButtonClick);
    forward(ui->ConvertButton, &QPushButton::clicked, &form::TForm1::ConvertButtonClick);
    forward(ui->ExitButton, &QPushButton::clicked, &form::TForm1::ExitButtonClick);
    forward(ui->Instructions1, &QAction::triggered, &form::TForm1::Instructions1Click);
    forward(ui->About1, &QAction::triggered, &form::TForm1::About1Click);
    // The group's click is the selection of another item.
    FunctionItems->addButton(ui->EncodeItem);
    FunctionItems->addButton(ui->DecodeItem);
    connect(
        FunctionItems, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
            if (checked)
                Form.FunctiongroupClick();
        });

    for (QWidget* button : { ui->SeedButton, ui->TransferButton, ui->DifferenceButton,
             ui->ConvertButton, ui->ExitButton })
        button->installEventFilter(this);
}

TMainWindow::~TMainWindow() = default;

// A disabled button shows no hint; Qt would show it. Enter presses the focused button, as in
// a Windows dialog; Qt's buttons outside a dialog take only Space.
bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = static_cast<QPushButton*>(watched);
    if (event->type() == QEvent::ToolTip && !button->isEnabled())
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QLineEdit* TMainWindow::Edit(form::TField field) const
{
    switch (field) {
    case form::TField::SeedFile:
        return ui->SeedFile;
    case form::TField::NewFile:
        return ui->NewFile;
    case form::TField::DiffFile:
        return ui->DiffFile;
    case form::TField::Originalseed:
        break;
    }
    return ui->Originalseed;
}

QPushButton* TMainWindow::Button(form::TButton button) const
{
    switch (button) {
    case form::TButton::TransferButton:
        return ui->TransferButton;
    case form::TButton::DifferenceButton:
        return ui->DifferenceButton;
    case form::TButton::ConvertButton:
        break;
    }
    return ui->ConvertButton;
}

QWidget* TMainWindow::Indicator(form::TIndicator indicator) const
{
    switch (indicator) {
    case form::TIndicator::UpArrers:
        return ui->UpArrers;
    case form::TIndicator::DnArrers:
        return ui->DnArrers;
    case form::TIndicator::ProgressBar1:
        break;
    }
    return ui->ProgressBar1;
}

void TMainWindow::ShowText(form::TField field, const std::string& text)
{
    Edit(field)->setText(ToQt(text));
}

void TMainWindow::SetEnabled(form::TButton button, bool enabled)
{
    Button(button)->setEnabled(enabled);
}

// A run does not return to the event loop until it ends, so the bar is painted at once.
void TMainWindow::SetVisible(form::TIndicator indicator, bool visible)
{
    QWidget* const widget = Indicator(indicator);
    widget->setVisible(visible);
    if (visible && widget == ui->ProgressBar1)
        widget->repaint();
}

void TMainWindow::SetProgress(int percent)
{
    ui->ProgressBar1->setValue(percent);
    ui->ProgressBar1->repaint();
}

form::TFunctionItem TMainWindow::SelectedFunction() const
{
    if (ui->EncodeItem->isChecked())
        return form::TFunctionItem::Encode;
    if (ui->DecodeItem->isChecked())
        return form::TFunctionItem::Decode;
    return form::TFunctionItem::None;
}

void TMainWindow::SelectFunction(form::TFunctionItem item)
{
    const QSignalBlocker noClick(FunctionItems);
    ui->EncodeItem->setChecked(item == form::TFunctionItem::Encode);
    ui->DecodeItem->setChecked(item == form::TFunctionItem::Decode);
}

void TMainWindow::Close() { close(); }

void TMainWindow::OpenDifferenceFileWhenShown(std::string path)
{
    QTimer::singleShot(0, this, [this, path = std::move(path)] { Form.OpenDifferenceFile(path); });
}

} // namespace ui
