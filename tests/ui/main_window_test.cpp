// The window as it starts: every control, the window itself and its menu, hints and scrolling.
#include "support/fake_dialogs.h"
#include "ui/main_window.h"
#include "ui/qt_printing.h"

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
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

const char* const PanelHint
    = "File name of original seed file appears here once a difference file has been selected";

struct TControl
{
    const char* Name;
    const char* Kind;
    QRect Geometry;
    const char* Text;
    const char* Hint;
    bool Enabled;
    bool Visible;
};

// Positions are in the form's client area; Label3 and Originalseed lie in Panel1.
const TControl Controls[] = {
    { "Label1", "QLabel", { 200, 16, 118, 29 }, "Kelpo 1.01",
        "Facilitates movement of OBJ files without infringing copyright", true, true },
    { "Label2", "QLabel", { 177, 347, 128, 29 }, "\u00a9 Quillmesh",
        "Free to use and to share, with no warranty. Contact: the Quillmesh project", true, true },
    { "Logo", "QLabel", { 32, 8, 153, 49 }, "",
        "Quillmesh is a suite of programs for manipulating files in .OBJ format. Kelpo lets you "
        "share a modified figure without its original.",
        true, true },
    { "UpArrers", "QLabel", { 53, 195, 233, 36 }, "", "", true, false },
    { "DnArrers", "QLabel", { 53, 195, 235, 33 }, "", "", true, false },
    { "SeedFile", "QLineEdit", { 32, 130, 273, 21 }, "",
        "Path and file name for original Poser figure", true, true },
    { "SeedButton", "QPushButton", { 318, 120, 83, 33 }, "Seed File",
        "Select original Poser figure", true, true },
    { "TransferButton", "QPushButton", { 318, 160, 83, 33 }, "Figure File",
        "Select modified Poser figure", false, true },
    { "NewFile", "QLineEdit", { 32, 170, 273, 21 }, "",
        "Path and file name for modified Poser figure", true, true },
    { "ConvertButton", "QPushButton", { 318, 288, 83, 33 }, "Convert",
        "Click to perform conversion", false, true },
    { "ExitButton", "QPushButton", { 34, 343, 75, 33 }, "Exit", "Quit Quillmesh Kelpo", true,
        true },
    { "Functiongroup", "QGroupBox", { 32, 272, 273, 57 }, "Function",
        "Use Encode to create difference (.pcf) file.  Use Decode to reconstitute modified Poser "
        "figure",
        true, true },
    { "DiffFile", "QLineEdit", { 33, 234, 273, 21 }, "", "Path and file name for difference file",
        true, true },
    { "DifferenceButton", "QPushButton", { 320, 224, 81, 33 }, "Difference File",
        "Select difference file for modified Poser figure", false, true },
    { "Panel1", "QFrame", { 32, 72, 273, 41 }, "", PanelHint, true, true },
    { "Label3", "QLabel", { 157, 11, 82, 13 }, "Original Seed File", PanelHint, true, true },
    { "Originalseed", "QLineEdit", { 16, 8, 129, 21 }, "", "", true, true },
    { "ProgressBar1", "QProgressBar", { 33, 200, 273, 25 }, "", "", true, false },
};

QString TextOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

class MainWindowTest : public ::testing::Test
{
protected:
    TFakeDialogs Dialogs;
    ui::TMainWindow Window{ Dialogs };

    void SetUp() override { Window.show(); }

    template <typename T = QWidget>
    T* Control(const char* name)
    {
        auto* widget = Window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

} // namespace

TEST_F(MainWindowTest, EveryControlStartsAsDesigned)
{
    for (const auto& c : Controls) {
        SCOPED_TRACE(c.Name);
        QWidget* widget = Control(c.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.Kind);
        EXPECT_EQ(widget->pos(), c.Geometry.topLeft());
        EXPECT_EQ(widget->height(), c.Geometry.height());
        if (qobject_cast<QLabel*>(widget)) {
            // A label may grow to its text, never shrink.
            EXPECT_GE(widget->width(), c.Geometry.width());
            EXPECT_GE(widget->width(), widget->sizeHint().width());
        } else {
            EXPECT_EQ(widget->width(), c.Geometry.width());
        }
        EXPECT_EQ(TextOf(widget), QString::fromUtf8(c.Text));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.Hint));
        EXPECT_EQ(widget->isEnabled(), c.Enabled);
        EXPECT_EQ(widget->isVisible(), c.Visible);
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << "nothing for a screen reader to say";
        if (*c.Hint) {
            EXPECT_EQ(widget->accessibleDescription(), widget->toolTip());
        }
    }
    EXPECT_EQ(Control("Label3")->parentWidget(), Control("Panel1"));
    EXPECT_EQ(Control("Originalseed")->parentWidget(), Control("Panel1"));
    for (const char* name : { "SeedFile", "NewFile", "DiffFile", "Originalseed" })
        EXPECT_TRUE(Control<QLineEdit>(name)->isReadOnly()) << name;
    EXPECT_FALSE(Control<QRadioButton>("EncodeItem")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("DecodeItem")->isChecked());
    const auto* progress = Control<QProgressBar>("ProgressBar1");
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
}

TEST_F(MainWindowTest, EveryTextFitsItsControl)
{
    for (const char* name : { "Label1", "Label2", "Label3" }) {
        const auto* label = Control<QLabel>(name);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
    }
    for (const char* name :
        { "SeedButton", "TransferButton", "ConvertButton", "ExitButton", "DifferenceButton" }) {
        auto* button = Control<QPushButton>(name);
        QStyleOptionButton captionless;
        captionless.initFrom(button);
        const int margins = button->style()
                                ->sizeFromContents(QStyle::CT_PushButton, &captionless, {}, button)
                                .width();
        EXPECT_LE(QFontMetricsF(button->font()).horizontalAdvance(button->text()) + margins,
            button->width())
            << name;
    }
}

TEST_F(MainWindowTest, TabOrderFollowsTheForm)
{
    const char* const designed[]
        = { "SeedFile", "SeedButton", "TransferButton", "NewFile", "ConvertButton", "ExitButton",
              "EncodeItem", "DecodeItem", "DiffFile", "DifferenceButton", "Originalseed" };
    QWidget* widget = Control(designed[0]);
    for (const char* name : designed) {
        ASSERT_EQ(widget->objectName().toStdString(), name);
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << name;
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
    }
}

TEST_F(MainWindowTest, TabVisitsTheFormsStopsAndNothingElse)
{
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Control("SeedFile")->setFocus();
    // The disabled buttons are skipped; after the last stop Tab comes round to the first.
    const QStringList expected = { "SeedFile", "SeedButton", "NewFile", "ExitButton", "EncodeItem",
        "DiffFile", "Originalseed", "SeedFile" };
    QStringList visited;
    for (int press = 0; press < expected.size(); ++press) {
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, EnterAndSpacePressTheFocusedButton)
{
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space }) {
        SCOPED_TRACE(key);
        Dialogs.Events.clear();
        Control("SeedButton")->setFocus();
        QTest::keyClick(Control("SeedButton"), key);
        EXPECT_EQ(
            Dialogs.Events, (std::vector<std::string>{ "open Obj Files (*.OBJ) *.obj at ''" }));
    }
    Control("ExitButton")->setFocus();
    QTest::keyClick(Control("ExitButton"), Qt::Key_Return);
    EXPECT_FALSE(Window.isVisible()) << "Enter on Exit closes the window";
}

TEST_F(MainWindowTest, WindowHasItsCaptionPlaceAndMenu)
{
    EXPECT_EQ(Window.windowTitle(), "Quillmesh Kelpo 1.01");
    EXPECT_EQ(Window.pos(), QPoint(222, 139));
    EXPECT_EQ(Window.size(), QSize(442, 446));
    EXPECT_EQ(Window.font().pointSize(), 8);
    EXPECT_EQ(Window.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0))
        << "white labels need the classic grey where the default is light";

    const auto menus = Window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "Help");
    const auto items = menus[0]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Introduction");
    EXPECT_EQ(items[1]->text(), "About Quillmesh");
}

TEST_F(MainWindowTest, SmallWindowScrollsAndControlsKeepTheirPlaces)
{
    auto* scrollArea = Control<QScrollArea>("FormScrollArea");
    QApplication::processEvents();
    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scrollArea->verticalScrollBar()->isVisible());
    Window.resize(250, 200);
    QApplication::processEvents();
    EXPECT_TRUE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scrollArea->verticalScrollBar()->isVisible());
    Window.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(Control("ConvertButton")->pos(), QPoint(318, 288));
    EXPECT_EQ(Control("ConvertButton")->mapTo(&Window, QPoint()).x(), 318);
}

TEST_F(MainWindowTest, DisabledButtonShowsNoHintAndOriginalseedShowsThePanels)
{
    auto* convert = Control<QPushButton>("ConvertButton");
    QHelpEvent overDisabled(QEvent::ToolTip, QPoint(5, 5), convert->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(convert, &overDisabled);
    EXPECT_FALSE(QToolTip::isVisible());

    auto* seed = Control<QPushButton>("SeedButton");
    QHelpEvent overEnabled(QEvent::ToolTip, QPoint(5, 5), seed->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(seed, &overEnabled);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Select original Poser figure");
    QToolTip::hideText();

    auto* originalseed = Control<QLineEdit>("Originalseed");
    QHelpEvent overField(QEvent::ToolTip, QPoint(5, 5), originalseed->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(originalseed, &overField);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), PanelHint);
    QToolTip::hideText();
}
