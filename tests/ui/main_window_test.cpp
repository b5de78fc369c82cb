// The window as it starts: every control, the window itself, its place on the screen and its
// menu, its pictures at the screen's scale, hints and scrolling.
#include "form/window_description.h"
#include "support/fake_dialogs.h"
#include "ui/described_controls.h"
#include "ui/main_window.h"
#include "ui/qt_printing.h"
#include "ui/qt_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Widgets are found by object name, so the name in a control's description is the key to its
// widget.
QString NameOf(const form::TControlDescription& control) { return ui::Utf8ToQt(control.Name); }

// Push and radio buttons both come under QAbstractButton. A widget of another kind, such as the
// progress bar, gives an empty string, so its caption in the description has to be empty too.
QString TextOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

// Each test gets its own window, found control by control through object names. Dialogs stands
// before Window because the window is built on it; members go in reverse order, so the window is
// gone before the dialogs it was given.
class MainWindowTest : public ::testing::Test
{
protected:
    TFakeDialogs Dialogs;
    ui::TMainWindow Window{ Dialogs };

    // A child counts as visible only once its window is shown, so the checks of isVisible need
    // this first.
    void SetUp() override { Window.show(); }

    // A name that is missing, or that belongs to a widget of another class, is recorded as a
    // failure, yet null still comes back. A test that goes on to use the widget asserts it first,
    // as EveryControlStartsAsDesigned does.
    template <typename T = QWidget>
    T* Control(const QString& name)
    {
        auto* widget = Window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    template <typename T = QWidget>
    T* Control(form::TControl control)
    {
        return Control<T>(NameOf(form::Describe(control)));
    }
};

} // namespace

TEST_F(MainWindowTest, EveryControlStartsAsDesigned)
{
    // The description table drives the test, so a control added there is checked with no change
    // here. The trace names the control in whatever fails.
    for (const auto& c : form::Controls) {
        SCOPED_TRACE(c.Name);
        QWidget* widget = Control(NameOf(c));
        ASSERT_NE(widget, nullptr);
        // The class name is compared as text and must match exactly; a subclass with its own
        // meta-object would fail.
        EXPECT_STREQ(widget->metaObject()->className(), QtClassOf(c.Kind));
        // A control with no container lies straight on FormClient. The parent matters to the next
        // checks as well, since pos() is measured from the parent's corner, not from the window's.
        EXPECT_EQ(widget->parentWidget()->objectName(),
            c.Container ? NameOf(form::Describe(*c.Container)) : "FormClient");
        EXPECT_EQ(widget->pos(), QPoint(c.Bounds.Left, c.Bounds.Top));
        EXPECT_EQ(widget->height(), c.Bounds.Height);
        if (qobject_cast<QLabel*>(widget)) {
            // A label may grow to its text, never shrink.
            EXPECT_GE(widget->width(), c.Bounds.Width);
            EXPECT_GE(widget->width(), widget->sizeHint().width());
        } else {
            EXPECT_EQ(widget->width(), c.Bounds.Width);
        }
        // A button's caption may go over more than one line.
        EXPECT_EQ(
            TextOf(widget).replace(QLatin1Char('\n'), QLatin1Char(' ')), ui::Utf8ToQt(c.Caption));
        EXPECT_EQ(widget->toolTip(), ui::Utf8ToQt(c.Hint));
        EXPECT_EQ(widget->isEnabled(), c.StartsEnabled);
        EXPECT_EQ(widget->isVisible(), c.StartsVisible);
        EXPECT_EQ(widget->accessibleName(), ui::Utf8ToQt(form::AccessibleNameOf(c.Control)));
        // A control without a hint is not held to any accessible description.
        if (!c.Hint.empty()) {
            EXPECT_EQ(widget->accessibleDescription(), widget->toolTip());
        }
        // pixelSize() is -1 for a font set in points, so this also shows that the title's size was
        // set in pixels.
        if (c.Style == form::TTextStyle::Title) {
            EXPECT_EQ(widget->font().pixelSize(), form::PixelHeight(form::TitleFont));
        }
    }
    for (const auto* field : ControlsOfKind(form::TControlKind::Field))
        EXPECT_TRUE(Control<QLineEdit>(NameOf(*field))->isReadOnly()) << field->Name;
    // Neither function is chosen at the start; the user has to pick one.
    for (const auto* item : ControlsOfKind(form::TControlKind::RadioItem))
        EXPECT_FALSE(Control<QRadioButton>(NameOf(*item))->isChecked()) << item->Name;
    const auto* progress = Control<QProgressBar>(form::TControl::ProgressBar1);
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
}

// Every caption shows whole: a label's on one line, a button's on as few lines as it needs,
// broken at spaces only where the next word would not fit, and within the button's frame.
TEST_F(MainWindowTest, EveryTextFitsItsControl)
{
    for (const auto* control : ControlsOfKind(form::TControlKind::Label)) {
        const auto* label = Control<QLabel>(NameOf(*control));
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << control->Name;
    }
    for (const auto* control : ControlsOfKind(form::TControlKind::PushButton)) {
        SCOPED_TRACE(control->Name);
        auto* button = Control<QPushButton>(NameOf(*control));
        // The option carries the button's state, rectangle and font but no text. With no contents
        // to hold, the width the style answers is what it wants around a caption, which is added
        // to each line's width below.
        QStyleOptionButton captionless;
        captionless.initFrom(button);
        const int margins = button->style()
                                ->sizeFromContents(QStyle::CT_PushButton, &captionless, {}, button)
                                .width();
        const QRect frame
            = button->style()->subElementRect(QStyle::SE_PushButtonContents, &captionless, button);
        const QFontMetricsF metrics(button->font());
        // Joined again with spaces, the lines must give the caption back, so a break stands in
        // place of a space and no word is lost or split.
        const QStringList lines = button->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.join(QLatin1Char(' ')), ui::Utf8ToQt(control->Caption));
        for (qsizetype line = 0; line < lines.size(); ++line) {
            EXPECT_LE(metrics.horizontalAdvance(lines[line]) + margins, button->width());
            // A break is right only if the line before could not also have held the first word
            // after it. In a button 100 wide with margins of 20, a line of 60 and a space and word
            // of 25 make 105, so the break stands; with 15 they make 95, and the check fails.
            if (line > 0) {
                const QString longer = lines[line - 1] + QLatin1Char(' ')
                    + lines[line].section(QLatin1Char(' '), 0, 0);
                EXPECT_GT(metrics.horizontalAdvance(longer) + margins, button->width())
                    << "broken where it would fit";
            }
        }
        // The lines are stacked at the font's line spacing and must fit the height the style
        // leaves inside the frame.
        EXPECT_LE(lines.size() * metrics.lineSpacing(), frame.height());
    }
}

TEST_F(MainWindowTest, TabOrderFollowsTheForm)
{
    // The walk begins at the first designed stop and goes along Qt's focus chain beside the
    // designed list. The first mismatch ends the test, since every later pair would be out of
    // step.
    const auto designed = TabStops();
    QWidget* widget = Control(NameOf(*designed.front()));
    for (const auto* control : designed) {
        ASSERT_EQ(widget->objectName(), NameOf(*control));
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << control->Name;
        // The chain also holds labels and containers, which Tab does not stop at, so these are
        // passed over. The step comes before the check, or the walk would stay on the stop it is
        // at. The chain is a ring, so the extra step after the last stop does no harm.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
    }
}

TEST_F(MainWindowTest, TabVisitsTheFormsStopsAndNothingElse)
{
    // No widget has the keyboard focus until its window is active, so the test stops here if
    // activation does not come.
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Control("SeedFile")->setFocus();
    // The disabled buttons are skipped; after the last stop Tab comes round to the first.
    const QStringList expected = { "SeedFile", "SeedButton", "NewFile", "ExitButton", "EncodeItem",
        "DiffFile", "Originalseed", "SeedFile" };
    // Seven stops and the first again make eight entries. The two radio buttons count as one stop,
    // at EncodeItem.
    QStringList visited;
    for (int press = 0; press < expected.size(); ++press) {
        // The name is taken before the key is pressed, so the first entry is where the focus was
        // set and the eighth is where the seventh Tab led.
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, EnterAndSpacePressTheFocusedButton)
{
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    // Return is the key of the main block and Enter that of the number pad; Qt tells them apart,
    // so both are tried.
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space }) {
        SCOPED_TRACE(key);
        // Emptied for each key, the log must hold one open dialog, which shows that a key presses
        // the button once and not twice.
        Dialogs.Events.clear();
        Control("SeedButton")->setFocus();
        QTest::keyClick(Control("SeedButton"), key);
        EXPECT_EQ(
            Dialogs.Events, (std::vector<std::string>{ "open Obj Files (*.OBJ) *.obj at ''" }));
    }
    // Exit comes last because it hides the window the other keys were tried in.
    Control("ExitButton")->setFocus();
    QTest::keyClick(Control("ExitButton"), Qt::Key_Return);
    EXPECT_FALSE(Window.isVisible()) << "Enter on Exit closes the window";
}

// On a screen that holds it where it is designed to be; the window's own tests run on such screens.
TEST_F(MainWindowTest, WindowHasItsCaptionPlaceAndMenu)
{
    const form::TWindowDescription& designed = form::MainWindow;
    EXPECT_EQ(Window.windowTitle(), ui::Utf8ToQt(designed.Title));
    // pos() is the corner of the window's frame, while size() leaves the frame out, so the
    // designed place is the frame's and the designed size is the inside's.
    EXPECT_EQ(Window.pos(), QPoint(designed.Bounds.Left, designed.Bounds.Top));
    EXPECT_EQ(Window.size(), QSize(designed.Bounds.Width, designed.Bounds.Height));
    EXPECT_EQ(Window.font().pointSize(), form::FormFont.Points);
    const form::TColour grey = form::ClassicDialogGrey;
    EXPECT_EQ(Window.palette().color(QPalette::Window), QColor(grey.Red, grey.Green, grey.Blue))
        << "white labels need the classic grey where the default is light";

    const auto menus = Window.menuBar()->actions();
    // The counts are asserted before anything is indexed, here and for the items below.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), ui::Utf8ToQt(form::HelpMenu.Caption));
    const auto items = menus[0]->menu()->actions();
    ASSERT_EQ(static_cast<std::size_t>(items.size()), form::HelpMenu.Items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->text(), ui::Utf8ToQt(form::HelpMenu.Items[i].Caption));
}

TEST_F(MainWindowTest, AltAndTheMnemonicOpenTheHelpMenu)
{
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    QMenu* help = Window.menuBar()->actions().front()->menu();
    ASSERT_FALSE(help->isVisible());
    // The key goes to the window and not to the menu bar, as it would from a user whose focus is
    // elsewhere in the form.
    QTest::keyClick(&Window, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(help->isVisible());
    // An open menu is a popup that holds the input, so it is closed before the test ends.
    help->close();
}

TEST_F(MainWindowTest, SmallWindowScrollsAndControlsKeepTheirPlaces)
{
    auto* scrollArea = Control<QScrollArea>("FormScrollArea");
    // Layouts are worked out in the event loop, so the scroll bars tell the truth only after it
    // has run. The same holds after each resize below.
    QApplication::processEvents();
    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scrollArea->verticalScrollBar()->isVisible());
    // Smaller than the form both ways, so both scroll bars are needed.
    Window.resize(250, 200);
    QApplication::processEvents();
    EXPECT_TRUE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scrollArea->verticalScrollBar()->isVisible());
    // Larger than the form both ways: the spare room must neither stretch nor centre the controls.
    Window.resize(900, 700);
    QApplication::processEvents();
    const form::TBounds& designed = form::Describe(form::TControl::ConvertButton).Bounds;
    EXPECT_EQ(Control(form::TControl::ConvertButton)->pos(), QPoint(designed.Left, designed.Top));
    // Only x is compared with the window's edge, since the menu bar above the form can push y
    // down.
    EXPECT_EQ(Control(form::TControl::ConvertButton)->mapTo(&Window, QPoint()).x(), designed.Left);
}

TEST_F(MainWindowTest, DisabledButtonShowsNoHintAndOriginalseedShowsThePanels)
{
    auto* convert = Control<QPushButton>("ConvertButton");
    // The help event is sent by hand, so the test does not wait for the pointer to rest. The
    // disabled button goes first, before a hint has been up, so a visible one could only be its
    // own.
    QHelpEvent overDisabled(QEvent::ToolTip, QPoint(5, 5), convert->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(convert, &overDisabled);
    EXPECT_FALSE(QToolTip::isVisible());

    auto* seed = Control<QPushButton>("SeedButton");
    QHelpEvent overEnabled(QEvent::ToolTip, QPoint(5, 5), seed->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(seed, &overEnabled);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), ui::Utf8ToQt(form::Describe(form::TControl::SeedButton).Hint));
    QToolTip::hideText();

    auto* originalseed = Control<QLineEdit>("Originalseed");
    QHelpEvent overField(QEvent::ToolTip, QPoint(5, 5), originalseed->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(originalseed, &overField);
    EXPECT_TRUE(QToolTip::isVisible());
    // The text expected here is the panel's, where SeedButton was held to the hint in its own
    // description.
    EXPECT_EQ(QToolTip::text(), ui::Utf8ToQt(form::Panel1Hint));
    QToolTip::hideText();
}

// On any screen, at any scale: where the window as designed, with its frame, lies wholly within
// the screen's free area, it opens there; otherwise its frame lies wholly within that area, as
// wide or as tall as the area where the window is wider or taller, and it scrolls to every control.
TEST_F(MainWindowTest, OpensWhollyWithinTheScreensFreeAreaAndScrollsToEveryControl)
{
    // The size of the frame is known only once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    const QRect available = Window.screen()->availableGeometry();
    const QRect frame = Window.frameGeometry();
    const form::TBounds& designed = form::MainWindow.Bounds;
    // The designed corner is the frame's and the designed size the inside's, so the margins are
    // added to the size alone: 400 wide with 4 at each side makes a frame of 408.
    const QRect designedFrame(QPoint(designed.Left, designed.Top),
        QSize(designed.Width, designed.Height).grownBy(Window.windowHandle()->frameMargins()));
    SCOPED_TRACE(testing::PrintToString(available) + " free on the screen");
    EXPECT_TRUE(available.contains(frame)) << testing::PrintToString(frame);
    if (available.contains(designedFrame))
        EXPECT_EQ(frame, designedFrame);
    // A frame of 408 stays 408 on an area 1920 wide and becomes 320 on one 320 wide. Width and
    // height are cut each on its own.
    EXPECT_EQ(frame.width(), std::min(designedFrame.width(), available.width()));
    EXPECT_EQ(frame.height(), std::min(designedFrame.height(), available.height()));

    auto* scrollArea = Control<QScrollArea>("FormScrollArea");
    // A bar shows exactly when the viewport is smaller than the form that way. The viewport is
    // what the other bar leaves over, so one bar can bring on the second.
    EXPECT_EQ(scrollArea->verticalScrollBar()->isVisible(),
        scrollArea->viewport()->height() < form::MainWindow.ClientHeight);
    EXPECT_EQ(scrollArea->horizontalScrollBar()->isVisible(),
        scrollArea->viewport()->width() < form::MainWindow.ClientWidth);
    for (const auto& c : form::Controls) {
        SCOPED_TRACE(c.Name);
        QWidget* widget = Control(NameOf(c));
        // With margins of 0 it scrolls just far enough, so the control's whole rectangle, measured
        // from the viewport, must then lie inside it.
        scrollArea->ensureWidgetVisible(widget, 0, 0);
        const QRect shown(widget->mapTo(scrollArea->viewport(), QPoint()), widget->size());
        EXPECT_TRUE(scrollArea->viewport()->rect().contains(shown))
            << testing::PrintToString(shown);
    }
}

// Each picture is drawn one of its pixels to one of the screen's, from the picture made for the
// screen's scale, and as large as it is designed.
TEST_F(MainWindowTest, PicturesAreMadeForTheScreensScale)
{
    const qreal devicePixelRatio = Window.devicePixelRatio();
    for (const auto* image : ControlsOfKind(form::TControlKind::Image)) {
        SCOPED_TRACE(image->Name);
        const QPixmap picture = Control<QLabel>(NameOf(*image))->pixmap();
        EXPECT_EQ(picture.devicePixelRatio(), devicePixelRatio);
        // A pixmap's size counts its own pixels, not the layout's: a picture designed 32 wide is
        // 48 at a scale of 1.5, and one 33 wide at 1.25 comes to 41.25, rounded to 41.
        EXPECT_EQ(picture.size(),
            QSize(qRound(image->Bounds.Width * devicePixelRatio),
                qRound(image->Bounds.Height * devicePixelRatio)));
    }
}
