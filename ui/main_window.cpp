// The main window on Qt.
#include "ui/main_window.h"

#include "form/window_colours.h"
#include "form/window_description.h"
#include "form/window_on_screen.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"

#include <QAction>
#include <QButtonGroup>
#include <QColor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

// The images live in a static library, whose resources nothing else would pull in.
static void LoadWindowImages() { Q_INIT_RESOURCE(window_images); }

namespace ui {
namespace {

// The scales, in percent, the build makes the images' pictures for.
constexpr int ImageScales[] = { KELPO_IMAGE_SCALES };

// The name of the image an image control shows.
QString ImageOf(form::TControl control, form::TLogoPicture logo)
{
    switch (control) {
    case form::TControl::Logo:
        return logo == form::TLogoPicture::ForDark ? QStringLiteral("logo_for_dark")
                                                   : QStringLiteral("logo");
    case form::TControl::UpArrers:
        return QStringLiteral("up_arrows");
    default:
        break;
    }
    return QStringLiteral("down_arrows");
}

// The picture an image control shows on a screen of the device pixel ratio, one of its pixels to
// one of the screen: the one made for that scale, or else the one made for the next larger made
// smaller, smoothly, to the control's size on that screen.
QPixmap PictureOf(form::TControl control, form::TLogoPicture logo, qreal devicePixelRatio)
{
    const int percent = qRound(devicePixelRatio * 100);
    const int scale = form::ImageScaleFor(percent, ImageScales);
    QPixmap picture(QStringLiteral(":/images/%1-%2.png").arg(ImageOf(control, logo)).arg(scale));
    if (scale != percent) {
        const form::TBounds& designed = form::Describe(control).Bounds;
        picture = picture.scaled(qRound(designed.Width * devicePixelRatio),
            qRound(designed.Height * devicePixelRatio), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
    }
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

// The Qt widget that shows a described control, with what the description gives it.
QWidget* MakeWidget(
    const form::TControlDescription& control, const form::TWindowColours& colours, QWidget* parent)
{
    const QString caption = Utf8ToQt(control.Caption);
    QWidget* widget = nullptr;
    switch (control.Kind) {
    case form::TControlKind::Label:
        widget = new QLabel(caption, parent);
        break;
    case form::TControlKind::Image:
        widget = new QLabel(parent);
        break;
    case form::TControlKind::Field: {
        // The fields show what the file commands put in them; nobody types into them.
        auto* field = new QLineEdit(parent);
        field->setReadOnly(true);
        widget = field;
        break;
    }
    case form::TControlKind::PushButton:
        widget = new QPushButton(caption, parent);
        break;
    case form::TControlKind::GroupBox:
        widget = new QGroupBox(caption, parent);
        break;
    case form::TControlKind::RadioItem:
        widget = new QRadioButton(caption, parent);
        break;
    case form::TControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameShape(QFrame::Box);
        panel->setFrameShadow(QFrame::Sunken);
        widget = panel;
        break;
    }
    case form::TControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    }
    widget->setObjectName(Utf8ToQt(control.Name));
    const form::TBounds& at = control.Bounds;
    widget->setGeometry(at.Left, at.Top, at.Width, at.Height);
    if (control.Style == form::TTextStyle::Title) {
        const form::TColour colour = colours.Title;
        widget->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3); font-size: %4px;")
                                  .arg(colour.Red)
                                  .arg(colour.Green)
                                  .arg(colour.Blue)
                                  .arg(form::PixelHeight(form::TitleFont)));
    }
    widget->setToolTip(Utf8ToQt(control.Hint));
    widget->setAccessibleName(Utf8ToQt(form::AccessibleNameOf(control.Control)));
    widget->setAccessibleDescription(Utf8ToQt(form::ShownHint(control.Control)));
    widget->setEnabled(control.StartsEnabled);
    widget->setVisible(control.StartsVisible);
    return widget;
}

// The form was laid out for a narrower font than this platform's sans serif. Labels grow to
// their text from where they stand, as labels that size themselves do.
void FitLabel(QLabel* label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

// A button keeps its size; a caption wider than the room the style leaves it, and at least the
// design's margin, goes on over as many lines as it needs, as on Windows.
void FitCaption(QPushButton* button, std::string_view caption)
{
    const QFontMetricsF metrics(button->font());
    QStyleOptionButton captionless;
    captionless.initFrom(button);
    const int margins = button->style()
                            ->sizeFromContents(QStyle::CT_PushButton, &captionless, {}, button)
                            .width();
    const int room = button->width() - std::max(margins, 2 * form::CaptionMarginX);
    button->setText(Utf8ToQt(form::WrappedCaption(caption, room, [&metrics](std::string_view line) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(Utf8ToQt(line))));
    })));
}

QColor QtColour(form::TColour colour) { return QColor(colour.Red, colour.Green, colour.Blue); }

form::TColour ToColour(const QColor& colour)
{
    return { colour.red(), colour.green(), colour.blue() };
}

// The colours for the theme's. GTK applications take the theme GTK_THEME names before the
// desktop's; Qt's GTK platform theme takes a dark palette from it, but no high contrast.
form::TWindowColours ColoursFor(const QPalette& theme)
{
    return form::WindowColours(
        { ToColour(theme.color(QPalette::Window)), ToColour(theme.color(QPalette::WindowText)),
            form::IsHighContrastTheme(qEnvironmentVariable("GTK_THEME").toStdString()) });
}

// Fusion draws the circle of a radio item and the edge of a field in a darker shade of their
// Window colour, the classic styles in their Dark and Shadow colours: all of them in the text's
// colour, they stand out from the background as the text does.
void GiveColours(QWidget* window, const form::TWindowColours& colours)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QtColour(colours.Background));
    palette.setColor(QPalette::WindowText, QtColour(colours.Text));
    window->setPalette(palette);
    QPalette edged = palette;
    for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Dark, QPalette::Shadow })
        edged.setColor(role, QtColour(colours.Text));
    for (QWidget* control : window->findChildren<QWidget*>())
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QLineEdit*>(control))
            control->setPalette(edged);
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
    , OwnDialogs(std::move(ownDialogs))
    , FunctionItems(new QButtonGroup(this))
    , Form(*this, dialogs ? *dialogs : *OwnDialogs)
{
    LoadWindowImages();
    MakeWidgets();
    for (const form::TControlDescription& control : form::Controls) {
        if (control.Kind == form::TControlKind::Label)
            FitLabel(Widget<QLabel>(control.Control));
        if (control.Kind == form::TControlKind::PushButton)
            FitCaption(Widget<QPushButton>(control.Control), control.Caption);
    }
    PlaceOnScreen();
    ShowPictures();
    connect(windowHandle(), &QWindow::screenChanged, this, &TMainWindow::ShowPictures);

    // Each signal to the form's handler of the same name. The fields' change notifications are
    // not among them: the form runs its change handlers itself.
    const auto forward = [this](auto* control, auto signal, void (form::TForm1::*handler)()) {
        connect(control, signal, this, [this, handler] { (Form.*handler)(); });
    };
    const auto button = [this](form::TControl control) { return Widget<QPushButton>(control); };
    forward(
        button(form::TControl::SeedButton), &QPushButton::clicked, &form::TForm1::SeedButtonClick);
    forward(button(form::TControl::TransferButton), &QPushButton::clicked,
        &form::TForm1::TransferButtonClick);
    forward(button(form::TControl::DifferenceButton), &QPushButton::clicked,
        &form::TForm1::DifferenceButtonClick);
    forward(button(form::TControl::ConvertButton), &QPushButton::clicked,
        &form::TForm1::ConvertButtonClick);
    forward(
        button(form::TControl::ExitButton), &QPushButton::clicked, &form::TForm1::ExitButtonClick);
    for (const auto& [command, action] : MenuActions)
        forward(action, &QAction::triggered,
            command == form::TMenuCommand::Instructions1 ? &form::TForm1::Instructions1Click
                                                         : &form::TForm1::About1Click);
    // The group's click is the selection of another item.
    FunctionItems->addButton(Widget<QRadioButton>(form::TControl::EncodeItem));
    FunctionItems->addButton(Widget<QRadioButton>(form::TControl::DecodeItem));
    connect(
        FunctionItems, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
            if (checked)
                Form.FunctiongroupClick();
        });

    for (const form::TControlDescription& control : form::Controls)
        if (control.Kind == form::TControlKind::PushButton)
            Widget<QPushButton>(control.Control)->installEventFilter(this);
    // Drops are the window's, wherever they land; the fields take no dropped text.
    setAcceptDrops(true);
    for (const form::TField field : form::Fields)
        Widget<QLineEdit>(form::ControlOf(field))->setAcceptDrops(false);

    Form.FormCreate();
}

TMainWindow::~TMainWindow() = default;

// The window, its menu and every control, as the description has them, in the colours for the
// theme. The controls lie in a client area of the designed size, which scrolls in a window made
// smaller than it.
void TMainWindow::MakeWidgets()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Utf8ToQt(form::MainWindow.Title));
    QFont font;
    font.setPointSize(form::FormFont.Points);
    setFont(font);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(central);
    scrollArea->setObjectName(QStringLiteral("FormScrollArea"));
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(false);
    auto* client = new QWidget();
    client->setObjectName(QStringLiteral("FormClient"));
    client->setGeometry(0, 0, form::MainWindow.ClientWidth, form::MainWindow.ClientHeight);
    Colours = ColoursFor(palette());
    for (const form::TControlDescription& control : form::Controls)
        Widgets[static_cast<std::size_t>(control.Control)] = MakeWidget(
            control, Colours, control.Container ? Widget<QWidget>(*control.Container) : client);
    scrollArea->setWidget(client);
    layout->addWidget(scrollArea);
    setCentralWidget(central);
    GiveColours(this, Colours);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(Utf8ToQt(form::HelpMenu.BarName));
    QMenu* menu = menuBar->addMenu(Utf8ToQt(form::HelpMenu.Caption));
    menu->setObjectName(Utf8ToQt(form::HelpMenu.Name));
    for (const form::TMenuItemDescription& item : form::HelpMenu.Items) {
        QAction* action = menu->addAction(Utf8ToQt(item.Caption));
        action->setObjectName(Utf8ToQt(item.Name));
        MenuActions.emplace_back(item.Command, action);
    }
    setMenuBar(menuBar);

    const std::vector<form::TControl> order = form::TabOrder();
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(Widget<QWidget>(order[i - 1]), Widget<QWidget>(order[i]));
}

// The window opens where the design places its frame, or else where the frame lies wholly within
// the free area of the screen it opens on, and no larger than that area: its client area then
// scrolls. It is made first, so that a frame the platform draws is known; one a window manager
// draws is known only once the window is shown, and is left to the manager to place.
void TMainWindow::PlaceOnScreen()
{
    create();
    const form::TBounds& designed = form::MainWindow.Bounds;
    QScreen* screen = QGuiApplication::screenAt(QPoint(designed.Left, designed.Top));
    if (!screen)
        screen = windowHandle()->screen();
    const QMargins frame = windowHandle()->frameMargins();
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QRect available = screen->availableGeometry();
    const form::TBounds placed = form::PlacedWithin(
        { designed.Left, designed.Top, designed.Width + frameWidth, designed.Height + frameHeight },
        { available.x(), available.y(), available.width(), available.height() });
    move(placed.Left, placed.Top);
    resize(placed.Width - frameWidth, placed.Height - frameHeight);
}

// The pictures for the scale of the screen the window is on.
void TMainWindow::ShowPictures()
{
    const qreal devicePixelRatio = windowHandle()->devicePixelRatio();
    for (const form::TControlDescription& control : form::Controls)
        if (control.Kind == form::TControlKind::Image)
            Widget<QLabel>(control.Control)
                ->setPixmap(PictureOf(control.Control, Colours.Logo, devicePixelRatio));
}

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

namespace {

// The local files a drag carries, as the file system's bytes; a drag of anything else carries
// none.
std::vector<std::string> DraggedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(FromQt(url.toLocalFile()));
    }
    return files;
}

} // namespace

std::optional<form::TControl> TMainWindow::ControlAt(QPoint point) const
{
    for (const QWidget* widget = childAt(point); widget; widget = widget->parentWidget())
        for (const form::TControlDescription& control : form::Controls)
            if (widget == Widget<QWidget>(control.Control))
                return control.Control;
    return std::nullopt;
}

namespace {

// A file dropped here is only read: the file manager must not take it as moved and delete it.
bool AcceptAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // The pointer's place decides, so the drag is followed over the window.
    if (event->mimeData()->hasUrls())
        AcceptAsCopy(event);
}

void TMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!Form.TakesDrop(ControlAt(event->position().toPoint()), DraggedFiles(event->mimeData()))
        || !AcceptAsCopy(event))
        event->ignore();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    const std::optional<form::TControl> onto = ControlAt(event->position().toPoint());
    const std::vector<std::string> files = DraggedFiles(event->mimeData());
    if (!AcceptAsCopy(event))
        return;
    // The form's questions and notices are modal: shown from the drop itself, they would hold
    // up the file manager's drag until answered.
    QTimer::singleShot(0, this, [this, onto, files] { Form.FilesDropped(onto, files); });
}

template <typename TWidget>
TWidget* TMainWindow::Widget(form::TControl control) const
{
    return static_cast<TWidget*>(Widgets[static_cast<std::size_t>(control)]);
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
    if (visible && indicator == form::TIndicator::ProgressBar1)
        widget->repaint();
}

void TMainWindow::SetProgress(int percent)
{
    auto* bar = Widget<QProgressBar>(form::TControl::ProgressBar1);
    bar->setValue(percent);
    bar->repaint();
}

form::TFunctionItem TMainWindow::SelectedFunction() const
{
    if (Widget<QRadioButton>(form::TControl::EncodeItem)->isChecked())
        return form::TFunctionItem::Encode;
    if (Widget<QRadioButton>(form::TControl::DecodeItem)->isChecked())
        return form::TFunctionItem::Decode;
    return form::TFunctionItem::None;
}

void TMainWindow::SelectFunction(form::TFunctionItem item)
{
    const QSignalBlocker noClick(FunctionItems);
    Widget<QRadioButton>(form::TControl::EncodeItem)
        ->setChecked(item == form::TFunctionItem::Encode);
    Widget<QRadioButton>(form::TControl::DecodeItem)
        ->setChecked(item == form::TFunctionItem::Decode);
}

// The window's focus widget, also while a box has the focus: the one it gets back.
std::optional<form::TControl> TMainWindow::FocusedControl() const
{
    const QWidget* focused = focusWidget();
    for (const form::TControlDescription& control : form::Controls)
        if (focused && focused == Widget<QWidget>(control.Control))
            return control.Control;
    return std::nullopt;
}

void TMainWindow::Focus(form::TControl control)
{
    Widget<QWidget>(control)->setFocus(Qt::TabFocusReason);
}

void TMainWindow::Close() { close(); }

void TMainWindow::OpenStartFilesWhenShown(form::TStartFiles files)
{
    QTimer::singleShot(0, this, [this, files = std::move(files)] { Form.OpenStartFiles(files); });
}

} // namespace ui
