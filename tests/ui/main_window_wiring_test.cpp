// The Qt window between the user and the form: each control's signal reaches the handler of
// the same name, and what the form shows reaches the control it names.
#include "form/help_texts.h"
#include "support/fake_dialogs.h"
#include "support/seed_name_cases.h"
#include "support/temp_dir.h"
#include "support/user_locale.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using TEvents = std::vector<std::string>;

// Tests work the window by object names, as a user would by hand, and read back the fields and the
// log of the fake dialogs. The window is declared last, so it is destroyed before the dialogs and
// the folder it works with.
class MainWindowWiringTest : public ::testing::Test
{
protected:
    TTempDir Scratch;
    TFakeDialogs Dialogs;
    ui::TMainWindow Window{ Dialogs };

    void SetUp() override { Window.show(); }

    template <typename T = QWidget>
    T* Control(const char* name)
    {
        // A name or class that does not match gives null, and nothing here checks for it, so the
        // names in the tests must be those of the window.
        return Window.findChild<T*>(name);
    }
    std::string Field(const char* name) { return Control<QLineEdit>(name)->text().toStdString(); }
    bool Enabled(const char* name) { return Control(name)->isEnabled(); }
    bool Visible(const char* name) { return Control(name)->isVisible(); }

    // The dialogs' events while a control is used, with the open dialog answering the path.
    TEvents Click(const char* name, const std::string& chosen = {})
    {
        // Emptied first, so what is returned belongs to this one click and a handler run twice
        // would show as doubled events.
        Dialogs.Events.clear();
        // Set on every click, so an answer an earlier step did not use cannot reach a later
        // dialog.
        Dialogs.ChosenFiles = { chosen };
        // Push and radio buttons are both reached through this base class. click() does nothing on
        // a disabled button, which then looks like one that opened no dialog.
        Control<QAbstractButton>(name)->click();
        return Dialogs.Events;
    }
    TEvents Trigger(const char* name)
    {
        Dialogs.Events.clear();
        Control<QAction>(name)->trigger();
        return Dialogs.Events;
    }
};

} // namespace

// One Encode and one Decode through the controls, each step showing that its handler ran once.
TEST_F(MainWindowWiringTest, EverySignalReachesItsHandler)
{
    // The figure differs from the seed in one coordinate, 4 for 3, so there is a difference to
    // encode.
    const std::string seed = Scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string figure = Scratch.Write("robot.obj", "v 1 2 4\n");
    const std::string obj = "open Obj Files (*.OBJ) *.obj at ";

    EXPECT_EQ(Click("SeedButton", seed), (TEvents{ obj + "''" }));
    EXPECT_EQ(Field("SeedFile"), seed);

    EXPECT_EQ(Click("EncodeItem"), TEvents{});
    EXPECT_TRUE(Enabled("TransferButton"));
    EXPECT_TRUE(Visible("DnArrers"));

    // The second open dialog starts at the seed's path, where the first had none. No question is
    // asked, as robot.pcf does not exist yet.
    EXPECT_EQ(Click("TransferButton", figure), (TEvents{ obj + "'" + seed + "'", "beep" }));
    EXPECT_EQ(Field("NewFile"), figure);
    // The output's name comes from the figure's: robot.obj gives robot.pcf in the same folder.
    EXPECT_EQ(Field("DiffFile"), Scratch.Path("robot.pcf"));
    ASSERT_TRUE(Enabled("ConvertButton"));

    EXPECT_EQ(Click("ConvertButton"), (TEvents{ "beep", "notice Conversion Complete" }));
    EXPECT_FALSE(Visible("DnArrers"));
    EXPECT_FALSE(Visible("ProgressBar1"));
    // The bar is hidden again but keeps its last value, which shows that it ran to the end.
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1")->value(), 100);

    EXPECT_EQ(Click("DecodeItem"), TEvents{});
    EXPECT_TRUE(Enabled("DifferenceButton"));
    EXPECT_TRUE(Visible("UpArrers"));
    EXPECT_EQ(Field("NewFile"), "");

    // Decoding would write robot.obj, which was put there above as the figure, so the overwrite
    // question comes and needs an answer.
    Dialogs.PromptAnswers = { platform::TPromptAnswer::Yes };
    EXPECT_EQ(Click("DifferenceButton", Scratch.Path("robot.pcf")),
        (TEvents{ "open Poser Coded Figure Files (*.PCF) *.pcf at ''",
            "prompt Figure File already exists. Overwrite?", "beep" }));
    // The field shows the bare name recorded in the difference file, not the path the seed was
    // chosen by.
    EXPECT_EQ(Field("Originalseed"), "seed.obj");
    EXPECT_EQ(Field("NewFile"), figure);

    EXPECT_EQ(
        Trigger("Instructions1"), (TEvents{ std::string("notice ") + form::IntroductionText }));
    EXPECT_EQ(Trigger("About1"), (TEvents{ std::string("notice ") + form::AboutText }));

    // Exit comes last, since it hides the window.
    EXPECT_EQ(Click("ExitButton"), TEvents{});
    EXPECT_FALSE(Window.isVisible());
}

// The button the keyboard was on is disabled by what it did: the focus goes to the command the
// user needs next, where Return goes on with the work instead of closing the window.
TEST_F(MainWindowWiringTest, TheKeyboardGoesOnToTheCommandNeededNext)
{
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    // An empty name stands for no focus at all, so a lost focus fails as a plain mismatch instead
    // of a crash.
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
    };
    // click() does not move the focus, so it is set first; otherwise the button would be disabled
    // without having had the keyboard.
    const auto press = [this](const char* name, const std::string& chosen = {}) {
        Control(name)->setFocus();
        return Click(name, chosen);
    };
    const std::string seed = Scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string figure = Scratch.Write("robot.obj", "v 1 2 4\n");
    // One whole Encode through plain clicks, to leave robot.pcf behind.
    Click("SeedButton", seed);
    Click("EncodeItem");
    Click("TransferButton", figure);
    Click("ConvertButton");

    // robot.pcf exists now: the question.
    Dialogs.PromptAnswers = { platform::TPromptAnswer::Cancel };
    press("TransferButton", figure);
    // The focus has a reason to move only if the button was really disabled, so that is asserted
    // before looking where it went.
    ASSERT_FALSE(Enabled("TransferButton"));
    EXPECT_EQ(focused(), "EncodeItem") << "Cancel at the question";

    Click("DecodeItem");
    Dialogs.PromptAnswers = { platform::TPromptAnswer::Yes };
    Click("DifferenceButton", Scratch.Path("robot.pcf"));
    // The difference was made from seed.obj, so a seed with another coordinate lets Convert start
    // and then be refused.
    Click("SeedButton", Scratch.Write("other.obj", "v 1 2 5\n"));
    ASSERT_TRUE(Enabled("ConvertButton"));
    EXPECT_EQ(press("ConvertButton"), (TEvents{ "beep", "notice Wrong Seed File" }));
    ASSERT_FALSE(Enabled("ConvertButton"));
    EXPECT_EQ(focused(), "SeedButton") << "Wrong Seed File";
    // Return goes to whatever has the focus now. On ExitButton it would close the window, which
    // the next line would show.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(Window.isVisible());
}

// A file put at the output's name after the choice is asked about at Convert, and Cancel keeps it.
TEST_F(MainWindowWiringTest, ConvertAsksAgainAboutAFilePutAtTheOutputsNameSince)
{
    const std::string seed = Scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string figure = Scratch.Write("robot.obj", "v 1 2 4\n");
    Click("SeedButton", seed);
    Click("EncodeItem");
    Click("TransferButton", figure);
    // Written after TransferButton has settled the output's name, so the question that click could
    // have asked did not come up.
    Scratch.Write("robot.pcf", "another program's file");
    Dialogs.PromptAnswers = { platform::TPromptAnswer::Cancel };
    EXPECT_EQ(Click("ConvertButton"),
        (TEvents{ "prompt Difference File already exists. Overwrite?", "beep" }));
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robot.pcf")), "another program's file");
    // Cancel also gives up the output's name, so Convert stays off until a file is chosen again.
    EXPECT_EQ(Field("DiffFile"), "");
    EXPECT_FALSE(Enabled("ConvertButton"));
}

// A drag from a file manager carries the files as URLs: over a field it is taken where the form
// takes it, and the drop reaches the form with the control it landed on.
TEST_F(MainWindowWiringTest, DroppedFilesReachTheFormWithTheControlTheyLandOn)
{
    const std::string seed = Scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string figure = Scratch.Write("robot.obj", "v 1 2 4\n");
    // Plays a drag as the window meets it: enter, move, then the drop if the move was taken. The
    // answer is whether the move was taken, and a refused drag is not dropped.
    const auto drop = [this](const char* onto, const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data.setUrls(urls);
        QWidget* target = Control(onto);
        // The events go to the window, not to the control, so the point is the control's centre in
        // the window's coordinates and the window has to find what lies there.
        const QPointF at = target->mapTo(&Window, target->rect().center());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Window, &move);
        const bool taken = move.isAccepted();
        if (taken) {
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Window, &dropped);
            // Runs whatever the drop left waiting in the event queue, so the fields can be read as
            // soon as this returns.
            QCoreApplication::processEvents();
        }
        return taken;
    };
    EXPECT_TRUE(drop("SeedFile", { seed }));
    EXPECT_EQ(Field("SeedFile"), seed);
    EXPECT_FALSE(drop("NewFile", { figure })) << "Figure File is off until Encode";
    EXPECT_FALSE(drop("Label3", { figure })) << "only a difference file is taken elsewhere";
    // Two files at once are refused even on a button that is enabled.
    EXPECT_FALSE(drop("SeedButton", { seed, figure }));
    Click("EncodeItem");
    // The drop must fill both names, just as choosing the figure in the dialog does.
    EXPECT_TRUE(drop("TransferButton", { figure }));
    EXPECT_EQ(Field("NewFile"), figure);
    EXPECT_EQ(Field("DiffFile"), Scratch.Path("robot.pcf"));
}

TEST_F(MainWindowWiringTest, ViewShowsWhatTheFormSaysInTheControlItNames)
{
    // The calls go through the interface the form itself uses, so what is tested is the window's
    // side of it.
    form::TFormView& view = Window;
    const std::pair<form::TField, const char*> fields[] = {
        { form::TField::SeedFile, "SeedFile" },
        { form::TField::NewFile, "NewFile" },
        { form::TField::DiffFile, "DiffFile" },
        { form::TField::Originalseed, "Originalseed" },
    };
    // All four fields are written before any is read, and each text holds its field's name, so two
    // fields swapped would show. The bytes C3 A9 are é in UTF-8, which tests the conversion too.
    for (const auto& [field, name] : fields)
        view.ShowText(field, std::string("/figs/") + name + "/caf\xC3\xA9.obj");
    for (const auto& [field, name] : fields)
        EXPECT_EQ(Control<QLineEdit>(name)->text(), QString("/figs/%1/café.obj").arg(name)) << name;

    const std::pair<form::TButton, const char*> buttons[] = {
        { form::TButton::TransferButton, "TransferButton" },
        { form::TButton::DifferenceButton, "DifferenceButton" },
        { form::TButton::ConvertButton, "ConvertButton" },
    };
    for (const auto& [button, name] : buttons) {
        SCOPED_TRACE(name);
        // On and then off, so a call that did nothing would fail one of the two, whichever state
        // the button began in.
        view.SetEnabled(button, true);
        EXPECT_TRUE(Enabled(name));
        view.SetEnabled(button, false);
        EXPECT_FALSE(Enabled(name));
    }

    const std::pair<form::TIndicator, const char*> indicators[] = {
        { form::TIndicator::UpArrers, "UpArrers" },
        { form::TIndicator::DnArrers, "DnArrers" },
        { form::TIndicator::ProgressBar1, "ProgressBar1" },
    };
    for (const auto& [indicator, name] : indicators) {
        SCOPED_TRACE(name);
        // Shown and then hidden for the same reason: an indicator that ignored the call would fail
        // one of the checks.
        view.SetVisible(indicator, true);
        EXPECT_TRUE(Visible(name));
        view.SetVisible(indicator, false);
        EXPECT_FALSE(Visible(name));
    }

    view.SetProgress(42);
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1")->value(), 42);

    EXPECT_EQ(view.SelectedFunction(), form::TFunctionItem::None);
    // From here the user's side is tried: a click on a radio button must change what the form
    // reads back.
    Control<QRadioButton>("DecodeItem")->click();
    EXPECT_EQ(view.SelectedFunction(), form::TFunctionItem::Decode);
    Control<QRadioButton>("EncodeItem")->click();
    EXPECT_EQ(view.SelectedFunction(), form::TFunctionItem::Encode);

    // Selected by the form, not clicked: the Figure File button stays as Encode left it.
    view.SelectFunction(form::TFunctionItem::Decode);
    EXPECT_TRUE(Control<QRadioButton>("DecodeItem")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("EncodeItem")->isChecked());
    EXPECT_TRUE(Enabled("TransferButton")) << "the selection ran the group's click";
}

// Each name encoded in its user's locale through the controls, then its difference file and one
// made by hand decoded, with the recorded name shown as that user reads it.
TEST_F(MainWindowWiringTest, SeedNamesAreRecordedAndShownInTheUsersCodePage)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        // The locale is in force before the window is built and until the round ends. That is why
        // each round has its own folder, dialogs and window instead of the fixture's.
        const TUserLocale user(c.Locale);
        TTempDir scratch;
        TFakeDialogs dialogs;
        ui::TMainWindow window{ dialogs };
        window.show();
        // Unlike the fixture's Click, this one keeps the log, so the checks below look at its last
        // event only.
        const auto click = [&](const char* name, const std::string& chosen = {}) {
            dialogs.ChosenFiles = { chosen };
            window.findChild<QAbstractButton*>(name)->click();
        };
        const auto field = [&](const char* name) {
            return window.findChild<QLineEdit*>(name)->text().toStdString();
        };
        const std::string seed = scratch.Write(c.FileName, WindowsSeedContent);
        click("EncodeItem");
        click("SeedButton", seed);
        click("TransferButton", scratch.Write("figure.obj", WindowsFigureContent));
        click("ConvertButton");
        // Asserted, because the rest of the round decodes the file this step has written.
        ASSERT_EQ(dialogs.Events.back(), "notice Conversion Complete");
        // The recorded name starts at byte 56, and one byte more is read to see that it ends
        // there. A name of 8 bytes is read as 9, bytes 56 to 64, the last being the carriage
        // return.
        EXPECT_EQ(TTempDir::Read(scratch.Path("figure.pcf")).substr(56, c.Recorded.size() + 1),
            c.Recorded + "\r");

        const std::string handMade = scratch.Write("hand-made.pcf", HandMadeDifference(c.Recorded));
        click("DecodeItem");
        for (const std::string& difference : { scratch.Path("figure.pcf"), handMade }) {
            SCOPED_TRACE(difference);
            // figure.obj is still there from the encoding, so decoding figure.pcf would overwrite
            // it, and Yes lets the round go on.
            dialogs.PromptAnswers = { platform::TPromptAnswer::Yes };
            click("DifferenceButton", difference);
            EXPECT_EQ(field("Originalseed"), c.Readable);
            click("ConvertButton");
            EXPECT_EQ(dialogs.Events.back(), "notice Conversion Complete");
        }
        // Only this file proves the decoded contents: hand-made.obj did not exist before, while
        // figure.obj held the same contents from the start.
        EXPECT_EQ(TTempDir::Read(scratch.Path("hand-made.obj")), WindowsFigureContent);
    }
}
