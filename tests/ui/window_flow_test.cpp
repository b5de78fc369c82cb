// The window's behaviour on real files: the Function group, the Convert rule, the three file
// commands with their partner names and overwrite prompts, and Convert itself.
#include "engine/conversion.h"
#include "support/fake_dialogs.h"
#include "support/fake_run_view.h"
#include "support/temp_dir.h"
#include "ui/KelpoMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using TEvents = std::vector<std::string>;
using platform::TPromptAnswer;

const std::string ObjDialog = "open Obj Files (*.OBJ) (*.obj *.OBJ) at ";
const std::string PcfDialog = "open Poser Coded Figure Files (*.PCF) (*.pcf *.PCF) at ";

class WindowFlowTest : public ::testing::Test
{
protected:
    TTempDir Scratch;
    TFakeDialogs Dialogs;
    ui::TForm1 Form{ Dialogs };

    void SetUp() override { Form.show(); }

    template <typename T = QWidget>
    T* Control(const char* name)
    {
        return Form.findChild<T*>(name);
    }
    QString Field(const char* name) { return Control<QLineEdit>(name)->text(); }
    bool Enabled(const char* name) { return Control(name)->isEnabled(); }
    bool Visible(const char* name) { return Control(name)->isVisible(); }
    void Click(const char* name) { Control<QAbstractButton>(name)->click(); }

    // Clicks a file button with the dialog answering the path (an empty one cancels).
    void Choose(const char* button, const std::string& path)
    {
        Dialogs.ChosenFiles.push_back(QString::fromStdString(path));
        Click(button);
    }

    std::string Obj(const std::string& name, const std::string& content = "v 1 2 3\nf 1 2 3\n")
    {
        return Scratch.Write(name, content);
    }

    // A difference file made by the engine itself, for a seed of the given name.
    std::string Pcf(const std::string& name, const std::string& seedName = "seed.obj")
    {
        engine::TRunRequest request;
        request.EncodeMode = true;
        request.SeedFile = Scratch.Write("made/" + seedName, "v 1 2 3\n");
        request.NewFile = Scratch.Write("made/figure.obj", "v 1 2 4\n");
        request.DiffFile = Scratch.Path(name);
        TFakeRunView quiet;
        engine::RunConversion(request, quiet);
        return request.DiffFile;
    }
};

} // namespace

TEST_F(WindowFlowTest, FunctionGroupSetsButtonsAndArrows)
{
    struct TState
    {
        bool Figure;
        bool Difference;
        bool Down;
        bool Up;
        bool Convert;
    };
    const auto state = [this] {
        return TState{ Enabled("TransferButton"), Enabled("DifferenceButton"), Visible("DnArrers"),
            Visible("UpArrers"), Enabled("ConvertButton") };
    };
    const auto expect = [&](const char* label, TState expected) {
        SCOPED_TRACE(label);
        const TState actual = state();
        EXPECT_EQ(actual.Figure, expected.Figure);
        EXPECT_EQ(actual.Difference, expected.Difference);
        EXPECT_EQ(actual.Down, expected.Down);
        EXPECT_EQ(actual.Up, expected.Up);
        EXPECT_EQ(actual.Convert, expected.Convert);
    };
    expect("start", { false, false, false, false, false });
    Click("EncodeItem");
    expect("Encode", { true, false, true, false, false });
    Click("DecodeItem");
    expect("Decode", { false, true, false, true, false });
    Click("EncodeItem");
    expect("Encode again", { true, false, true, false, false });
    EXPECT_TRUE(Dialogs.Events.empty());
}

TEST_F(WindowFlowTest, SwitchingFunctionEmptiesFiguresKeepsSeedAndDisablesConvert)
{
    const std::string seed = Obj("seed.obj");
    Choose("SeedButton", seed);
    Click("EncodeItem");
    EXPECT_EQ(Field("SeedFile").toStdString(), seed);
    EXPECT_FALSE(Enabled("ConvertButton")) << "no figure chosen yet";

    Choose("TransferButton", Obj("robot.obj"));
    EXPECT_EQ(Field("DiffFile").toStdString(), Scratch.Path("robot.pcf"));
    EXPECT_TRUE(Enabled("ConvertButton"));

    Click("EncodeItem");
    EXPECT_TRUE(Enabled("ConvertButton")) << "clicking the selected item runs nothing";
    Click("DecodeItem");
    EXPECT_EQ(Field("NewFile"), "");
    EXPECT_EQ(Field("DiffFile"), "");
    EXPECT_EQ(Field("SeedFile").toStdString(), seed);
    EXPECT_FALSE(Enabled("ConvertButton"));
}

TEST_F(WindowFlowTest, FigureEndingInMixedCaseObjDerivesNoDifferenceName)
{
    Obj("seed.obj");
    Choose("SeedButton", Scratch.Path("seed.obj"));
    Click("EncodeItem");
    Choose("TransferButton", Obj("robot.Obj"));
    EXPECT_EQ(Field("DiffFile"), "");
    EXPECT_FALSE(Enabled("ConvertButton"));

    Choose("TransferButton", Obj("first.obj"));
    Choose("TransferButton", Obj("second.Obj"));
    EXPECT_EQ(Field("NewFile").toStdString(), Scratch.Path("second.Obj"));
    EXPECT_EQ(Field("DiffFile").toStdString(), Scratch.Path("first.pcf"))
        << "the name derived from the previous figure stays";
}

TEST_F(WindowFlowTest, GuardAfterFigureChoice)
{
    struct TCase
    {
        const char* Label;
        std::optional<TPromptAnswer> Answer;
        std::string DiffFile;
        bool FigureButton;
        TEvents Events;
    };
    const std::string prompt = "prompt Difference File already exists. Overwrite?";
    const TCase cases[] = {
        { "no file", std::nullopt, "robot.pcf", true, { "beep" } },
        { "Yes", TPromptAnswer::Yes, "robot.pcf", true, { prompt, "beep" } },
        { "No", TPromptAnswer::No, "robotA.pcf", true,
            { prompt, "beep", "notice File name amended" } },
        { "Cancel", TPromptAnswer::Cancel, "", false, { prompt, "beep" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFakeDialogs dialogs;
        ui::TForm1 form(dialogs);
        TTempDir scratch;
        const std::string figure = scratch.Write("robot.obj", "v 1 2 3\n");
        if (c.Answer) {
            scratch.Write("robot.pcf", "an earlier difference");
            dialogs.PromptAnswers.push_back(*c.Answer);
        }
        form.findChild<QRadioButton*>("EncodeItem")->click();
        dialogs.ChosenFiles.push_back(QString::fromStdString(figure));
        form.findChild<QPushButton*>("TransferButton")->click();

        const auto* diffFile = form.findChild<QLineEdit*>("DiffFile");
        EXPECT_EQ(
            diffFile->text().toStdString(), c.DiffFile.empty() ? "" : scratch.Path(c.DiffFile));
        EXPECT_EQ(form.findChild<QLineEdit*>("NewFile")->text().isEmpty(), c.DiffFile.empty());
        EXPECT_EQ(form.findChild<QPushButton*>("TransferButton")->isEnabled(), c.FigureButton);
        dialogs.Events.erase(dialogs.Events.begin()); // the dialog itself
        EXPECT_EQ(dialogs.Events, c.Events);
    }
}

TEST_F(WindowFlowTest, CancelInEncodeKeepsFigureFileDisabledUntilDecodeThenEncode)
{
    Obj("robot.pcf", "an earlier difference");
    Click("EncodeItem");
    Dialogs.PromptAnswers.push_back(TPromptAnswer::Cancel);
    Choose("TransferButton", Obj("robot.obj"));
    EXPECT_FALSE(Enabled("TransferButton"));
    EXPECT_FALSE(Enabled("ConvertButton"));
    Click("EncodeItem");
    EXPECT_FALSE(Enabled("TransferButton"));
    Click("DecodeItem");
    Click("EncodeItem");
    EXPECT_TRUE(Enabled("TransferButton"));
}

TEST_F(WindowFlowTest, DifferenceFileShowsRecordedSeedAndDerivesFigureName)
{
    const std::string pcf = Pcf("robot.pcf");
    Click("DecodeItem");
    Choose("DifferenceButton", pcf);
    EXPECT_EQ(Field("DiffFile").toStdString(), pcf);
    EXPECT_EQ(Field("Originalseed"), "seed.obj");
    EXPECT_EQ(Field("NewFile").toStdString(), Scratch.Path("robot.obj"));
    EXPECT_EQ(Dialogs.Events, (TEvents{ PcfDialog + "''", "beep" }));
    EXPECT_FALSE(Enabled("ConvertButton")) << "no seed chosen";

    Obj("robot.obj");
    Dialogs.PromptAnswers.push_back(TPromptAnswer::Cancel);
    Choose("DifferenceButton", pcf);
    EXPECT_EQ(Field("NewFile"), "");
    EXPECT_EQ(Field("DiffFile"), "");
    EXPECT_EQ(Field("Originalseed"), "seed.obj") << "Cancel keeps the recorded name";
}

TEST_F(WindowFlowTest, WrongSignatureAfterValidFileKeepsEarlierNames)
{
    const std::string seed = Obj("seed.obj");
    Choose("SeedButton", seed);
    Click("DecodeItem");
    Choose("DifferenceButton", Pcf("robot.pcf"));
    const std::string invalid = Scratch.Write("other.pcf", "PCF1.1 not ours\r");
    Dialogs.Events.clear();
    Choose("DifferenceButton", invalid);

    EXPECT_EQ(Dialogs.Events,
        (TEvents{ PcfDialog + "'" + Scratch.Path("robot.pcf") + "'", "beep",
            "notice Invalid PCF Format" }));
    EXPECT_EQ(Field("NewFile").toStdString(), Scratch.Path("robot.obj"));
    EXPECT_EQ(Field("Originalseed"), "seed.obj");
    EXPECT_EQ(Field("DiffFile").toStdString(), invalid);
    ASSERT_TRUE(Enabled("ConvertButton")) << "all three paths are set";

    Dialogs.Events.clear();
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Invalid PCF Format" }));
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("robot.obj")));
}

TEST_F(WindowFlowTest, MismatchingRecordedNameIsCaughtAtConvert)
{
    Choose("SeedButton", Obj("other.obj"));
    Click("DecodeItem");
    Choose("DifferenceButton", Pcf("robot.pcf"));
    EXPECT_EQ(Field("Originalseed"), "seed.obj");
    ASSERT_TRUE(Enabled("ConvertButton"));

    Dialogs.Events.clear();
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Wrong Seed File" }));
    EXPECT_FALSE(Enabled("ConvertButton"));

    Choose("SeedButton", Scratch.Path("other.obj"));
    EXPECT_FALSE(Enabled("ConvertButton")) << "the same path again is no change";
    Choose("SeedButton", Obj("elsewhere/seed.obj"));
    EXPECT_TRUE(Enabled("ConvertButton"));

    Click("ConvertButton");
    Choose("SeedButton", Obj("other.obj"));
    Click("ConvertButton");
    ASSERT_FALSE(Enabled("ConvertButton"));
    Choose("DifferenceButton", Pcf("another.pcf"));
    EXPECT_TRUE(Enabled("ConvertButton")) << "another difference file re-enables Convert";
}

TEST_F(WindowFlowTest, DifferenceFileIsClosedOnEveryPath)
{
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
            std::filesystem::directory_iterator());
    };
    const std::string valid = Pcf("robot.pcf");
    const std::string invalid = Scratch.Write("invalid.pcf", "PCF1.1 not ours\r");
    const std::string whole = TTempDir::Read(valid);
    const std::string cut = Scratch.Write("cut.pcf", whole.substr(0, 20));
    Click("DecodeItem");
    for (const std::string& difference : { valid, invalid, cut }) {
        SCOPED_TRACE(difference);
        const auto before = openFiles();
        Choose("DifferenceButton", difference);
        EXPECT_EQ(openFiles(), before);
    }
}

TEST_F(WindowFlowTest, CancelledDialogsChangeNothing)
{
    Choose("SeedButton", Obj("other.obj"));
    Click("DecodeItem");
    Choose("DifferenceButton", Pcf("robot.pcf"));
    Click("ConvertButton");
    ASSERT_FALSE(Enabled("ConvertButton")) << "the wrong seed disables Convert";

    const auto state = [this] {
        return std::make_tuple(Field("SeedFile"), Field("NewFile"), Field("DiffFile"),
            Field("Originalseed"), Enabled("ConvertButton"));
    };
    const auto before = state();
    Dialogs.Events.clear();
    Choose("SeedButton", "");
    Choose("DifferenceButton", "");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Dialogs.Events.size(), 2u) << "nothing but the two dialogs";
}

TEST_F(WindowFlowTest, DifferenceFileEndingAfterNameLineShowsNameThenFails)
{
    const std::string whole = TTempDir::Read(Pcf("robot.pcf"));
    const std::string cut = Scratch.Write("cut.pcf", whole.substr(0, whole.find('\x1A')));
    Click("DecodeItem");
    Choose("DifferenceButton", cut);
    EXPECT_EQ(Field("Originalseed"), "seed.obj");
    EXPECT_EQ(Field("DiffFile").toStdString(), cut);
    EXPECT_EQ(Field("NewFile"), "");
    EXPECT_EQ(Dialogs.Events.back(), "error Read beyond end of file.");

    Choose("DifferenceButton", Scratch.Path("absent.pcf"));
    EXPECT_EQ(Dialogs.Events.back(), "error File not found.");
}

TEST_F(WindowFlowTest, DialogsOfferTheirLastPath)
{
    const std::string seed = Obj("seed.obj");
    const std::string figure = Obj("robot.obj");
    Click("EncodeItem");
    Choose("SeedButton", seed);
    Choose("TransferButton", figure);
    Choose("SeedButton", "");
    Click("DecodeItem");
    Choose("DifferenceButton", "");
    EXPECT_EQ(Dialogs.Events,
        (TEvents{ ObjDialog + "''", ObjDialog + "'" + seed + "'", "beep",
            ObjDialog + "'" + figure + "'", PcfDialog + "''" }));
}

TEST_F(WindowFlowTest, TypicalEncodeAndDecodeMatchTheEngine)
{
    const std::string seedText = "# seed\nv 0.1 0.2 0.3\nv 1.0 2.0 3.0\nf 1 2 3\n";
    const std::string figureText = "# seed\nv 0.1 0.25 0.3\nv 1.0 2.0 3.5\nf 1 2 3\ng hat\n";
    const std::string seed = Obj("seed.obj", seedText);
    const std::string figure = Obj("robot.obj", figureText);

    Click("EncodeItem");
    Choose("SeedButton", seed);
    Choose("TransferButton", figure);
    ASSERT_TRUE(Enabled("ConvertButton"));
    Dialogs.Events.clear();
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
    EXPECT_FALSE(Visible("DnArrers"));
    EXPECT_FALSE(Visible("ProgressBar1"));
    EXPECT_TRUE(Enabled("ConvertButton"));

    engine::TRunRequest direct;
    direct.EncodeMode = true;
    direct.SeedFile = seed;
    direct.NewFile = figure;
    direct.DiffFile = Scratch.Path("direct.pcf");
    TFakeRunView quiet;
    engine::RunConversion(direct, quiet);
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robot.pcf")), TTempDir::Read(direct.DiffFile));

    Click("DecodeItem");
    Choose("SeedButton", seed);
    Dialogs.PromptAnswers.push_back(TPromptAnswer::No);
    Choose("DifferenceButton", Scratch.Path("robot.pcf"));
    EXPECT_EQ(Field("NewFile").toStdString(), Scratch.Path("robotA.obj"));
    Dialogs.Events.clear();
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
    EXPECT_FALSE(Visible("UpArrers"));
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robotA.obj")), figureText);
    EXPECT_EQ(TTempDir::Read(figure), figureText) << "the modified figure was replaced";
}

TEST_F(WindowFlowTest, FailedConvertShowsErrorAndKeepsWindowUsable)
{
    Click("EncodeItem");
    Choose("SeedButton", Scratch.Path("absent.obj"));
    Choose("TransferButton", Obj("robot.obj"));
    Dialogs.Events.clear();
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events, (TEvents{ "error File not found." }));
    EXPECT_TRUE(Enabled("ConvertButton"));
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("robot.pcf")));

    Obj("absent.obj");
    Dialogs.Events.clear();
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
}

TEST_F(WindowFlowTest, RunFailingMidwayLeavesProgressWhereItWas)
{
    const std::string block(10000, 'a');
    Click("EncodeItem");
    Choose("SeedButton", Obj("seed.obj", block + block + "\xE9"));
    Choose("TransferButton", Obj("robot.obj", block + block + "a"));
    Click("ConvertButton");
    EXPECT_EQ(Dialogs.Events.back(), "error Range check error.");
    EXPECT_TRUE(Visible("ProgressBar1"));
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1")->value(), 66);
}
