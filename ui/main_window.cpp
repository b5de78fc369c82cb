// The main window on Qt.
#include "ui/main_window.h"

#include "form/window_description.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"
#include "ui_KelpoMain.h"

#include <QButtonGroup>
#include <QColor>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <cmath>

// The images live in a static library, whose resources nothing else would pull in.
static void LoadWindowImages() { Q_INIT_RESOURCE(ui); }

namespace ui {
namespace {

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

// The white titles were drawn for the classic grey dialog colour: the window keeps the system's
// unless they could not be read on it.
void GiveReadableBackground(QWidget* window)
{
    const QColor system = window->palette().color(QPalette::Window);
    const form::TColour systemColour{ system.red(), system.green(), system.blue() };
    const form::TColour background = form::WindowBackground(systemColour);
    if (background == systemColour)
        return;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(background.Red, background.Green, background.Blue));
    window->setPalette(palette);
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
    , ui(std::make_unique<Ui::TMainWindowWidgets>())
    , OwnDialogs(std::move(ownDialogs))
    , FunctionItems(new QButtonGroup(this))
    , Form(*this, dialogs ? *dialogs : *OwnDialogs)
{
    LoadWindowImages();
    ui->setupUi(this);
    // A top-level form takes only its size from the Designer's form.
    move(form::MainWindow.Bounds.Left, form::MainWindow.Bounds.Top);
    for (const form::TControlDescription& control : form::Controls) {
        if (control.Kind == form::TControlKind::Label)
            FitLabel(Widget<QLabel>(control.Control));
        if (control.Kind == form::TControlKind::PushButton)
            FitCaption(Widget<QPushButton>(control.Control));
    }
    GiveReadableBackground(this);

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

    for (const form::TControlDescription& control : form::Controls)
        if (control.Kind == form::TControlKind::PushButton)
            Widget<QPushButton>(control.Control)->installEventFilter(this);

    Form.FormCreate();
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

template <typename TWidget>
TWidget* TMainWindow::Widget(form::TControl control) const
{
    return findChild<TWidget*>(Utf8ToQt(form::Describe(control).Name));
}

void TMainWindow::ShowText(form::TField field, const std::string& text)
{
    Widget<QLineEdit>(form::ControlOf(field))->setText(ToQt(text));
}

void TMainWindow::SetEnabled(form::TButton button, bool enabled)
{
    Widget<QPushButton>(form::ControlOf(button))->setEnabled(enabled);
}

// A run does not return to the event loop until it ends, so the bar is painted at once.
void TMainWindow::SetVisible(form::TIndicator indicator, bool visible)
{
    QWidget* const widget = Widget<QWidget>(form::ControlOf(indicator));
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
