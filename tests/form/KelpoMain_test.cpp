// The window's behaviour on real files, against a fake view: the Function group, the Convert
// rule, the three file commands with their partner names and overwrite prompts, Convert itself,
// the Help menu and Exit.
#include "engine/conversion.h"
#include "form/KelpoMain.h"
#include "form/help_texts.h"
#include "form/window_description.h"
#include "support/fake_dialogs.h"
#include "support/fake_form_view.h"
#include "support/fake_run_progress.h"
#include "support/seed_name_cases.h"
#include "support/temp_dir.h"
#include "support/user_locale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>

namespace {

using form::TButton;
using form::TField;
using form::TFunctionItem;
using form::TIndicator;
using platform::TPromptAnswer;
using TEvents = std::vector<std::string>;

// The start of the event the fake records for an opened dialog; tests append the offered path in
// single quotes, '' when nothing is offered.
const std::string ObjDialog = "open Obj Files (*.OBJ) *.obj at ";
const std::string PcfDialog = "open Poser Coded Figure Files (*.PCF) *.pcf at ";

// A difference file made by the engine itself, for a seed of the given name.
std::string MakePcf(
    const TTempDir& folder, const std::string& name, const std::string& seedName = "seed.obj")
{
    // Seed and figure go into "made", away from the names the tests use beside the difference
    // file, so making one never creates the seed.obj or figure a test is about to look for. The
    // contents are fixed: a decode of the result needs the seed "v 1 2 3\n" and gives "v 1 2 4\n".
    engine::TRunRequest request;
    request.EncodeMode = true;
    request.SeedFile = folder.Write("made/" + seedName, "v 1 2 3\n");
    request.NewFile = folder.Write("made/figure.obj", "v 1 2 4\n");
    request.DiffFile = folder.Path(name);
    TFakeRunProgress quiet;
    engine::RunConversion(request, quiet);
    return request.DiffFile;
}

// A form over a fake view and fake dialogs, created as a window creates it, with a folder of its
// own for the files it works on.
class TFormUnderTest
{
public:
    // The order of these members matters: Form holds on to View and Dialogs, so both must be
    // constructed before it and destroyed after it.
    TTempDir Scratch;
    TFakeFormView View;
    TFakeDialogs Dialogs;
    form::TForm1 Form{ View, Dialogs };

    TFormUnderTest() { Form.FormCreate(); }

    // Reads what the view shows, not what the form remembers. The result refers into the view, so
    // a test that compares a field before and after a change takes a copy first.
    const std::string& Field(TField field) const { return View.Text(field); }
    bool Enabled(TButton button) const { return View.Enabled(button); }
    bool Visible(TIndicator indicator) const { return View.Visible(indicator); }

    // The user's click on a Function item.
    void Select(TFunctionItem item)
    {
        // The selection is changed in the view before the handler runs, as with a real click, so
        // the handler has to find out for itself whether the item is a new one.
        View.Selected = item;
        Form.FunctiongroupClick();
    }

    // The file commands, with the dialog answering the path (an empty one cancels).
    void ChooseSeed(const std::string& path) { Choose(&form::TForm1::SeedButtonClick, path); }
    void ChooseFigure(const std::string& path) { Choose(&form::TForm1::TransferButtonClick, path); }
    void ChooseDifference(const std::string& path)
    {
        Choose(&form::TForm1::DifferenceButtonClick, path);
    }

    // The default content suits tests that never decode against this file. Tests that run a decode
    // pass "v 1 2 3\n", the seed MakePcf encodes against.
    std::string Obj(const std::string& name, const std::string& content = "v 1 2 3\nf 1 2 3\n")
    {
        return Scratch.Write(name, content);
    }

    std::string Pcf(const std::string& name, const std::string& seedName = "seed.obj")
    {
        return MakePcf(Scratch, name, seedName);
    }

private:
    // Runs one of the three file commands through a member pointer, so that all of them are
    // answered in the same way.
    void Choose(void (form::TForm1::*command)(), const std::string& path)
    {
        // The answer must be queued before the command runs, since the dialog is opened and
        // answered inside the command.
        Dialogs.ChosenFiles.push_back(path);
        (Form.*command)();
    }
};

// Gives each test a form of its own, with the helpers usable unqualified. Tests that go through a
// table construct a separate TFormUnderTest for each case instead, so that names, answers and
// events of one case cannot reach the next.
class Form1Test : public ::testing::Test, protected TFormUnderTest
{
};

} // namespace

TEST(Form1, FormCreatePutsTheViewInItsDescribedStartingState)
{
    using form::ControlOf;
    using form::Describe;
    // The view is built by hand here because TFormUnderTest already runs FormCreate in its
    // constructor, too early for a test that first has to spoil the state.
    TFakeFormView view;
    for (const TField field : form::Fields)
        view.ShowText(field, "left from before");
    // Every button and indicator starts as the opposite of its description, so a FormCreate that
    // left one of them untouched would fail below.
    for (const TButton button : form::Buttons)
        view.SetEnabled(button, !Describe(ControlOf(button)).StartsEnabled);
    for (const TIndicator indicator : form::Indicators)
        view.SetVisible(indicator, !Describe(ControlOf(indicator)).StartsVisible);
    TFakeDialogs dialogs;
    form::TForm1 form(view, dialogs);

    form.FormCreate();
    for (const TField field : form::Fields)
        EXPECT_EQ(view.Text(field), Describe(ControlOf(field)).Caption);
    for (const TButton button : form::Buttons)
        EXPECT_EQ(view.Enabled(button), Describe(ControlOf(button)).StartsEnabled);
    for (const TIndicator indicator : form::Indicators)
        EXPECT_EQ(view.Visible(indicator), Describe(ControlOf(indicator)).StartsVisible);
    EXPECT_TRUE(dialogs.Events.empty());
}

TEST_F(Form1Test, FunctionGroupSetsButtonsAndArrows)
{
    // The expected state in the order the lambda checks it. Convert is false in each row because
    // no path has been chosen, whatever the function.
    struct TState
    {
        bool Figure;
        bool Difference;
        bool Down;
        bool Up;
        bool Convert;
    };
    const auto expect = [this](const char* label, TState expected) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Enabled(TButton::TransferButton), expected.Figure);
        EXPECT_EQ(Enabled(TButton::DifferenceButton), expected.Difference);
        EXPECT_EQ(Visible(TIndicator::DnArrers), expected.Down);
        EXPECT_EQ(Visible(TIndicator::UpArrers), expected.Up);
        EXPECT_EQ(Enabled(TButton::ConvertButton), expected.Convert);
    };
    Select(TFunctionItem::None);
    expect("no item selected", { false, false, false, false, false });
    Select(TFunctionItem::Encode);
    expect("Encode", { true, false, true, false, false });
    Select(TFunctionItem::Decode);
    expect("Decode", { false, true, false, true, false });
    // Coming back from Decode must undo all that Decode set, not only add what Encode needs.
    Select(TFunctionItem::Encode);
    expect("Encode again", { true, false, true, false, false });
    EXPECT_TRUE(Dialogs.Events.empty());
}

TEST_F(Form1Test, SwitchingFunctionEmptiesFiguresKeepsSeedAndDisablesConvert)
{
    const std::string seed = Obj("seed.obj");
    // The seed is chosen with no function selected, which is allowed; it has to survive both
    // function changes that follow.
    ChooseSeed(seed);
    Select(TFunctionItem::Encode);
    EXPECT_EQ(Field(TField::SeedFile), seed);
    EXPECT_FALSE(Enabled(TButton::ConvertButton)) << "no figure chosen yet";

    // One choice fills two fields: robot.obj gives robot.pcf in the same folder. With the seed
    // already there, all three paths are set and Convert comes on.
    ChooseFigure(Obj("robot.obj"));
    EXPECT_EQ(Field(TField::DiffFile), Scratch.Path("robot.pcf"));
    EXPECT_TRUE(Enabled(TButton::ConvertButton));

    Select(TFunctionItem::Encode);
    EXPECT_EQ(Field(TField::NewFile), Scratch.Path("robot.obj"))
        << "a click on the item already selected runs nothing";
    EXPECT_TRUE(Enabled(TButton::ConvertButton));
    // A real change of function empties both names, as the file that was input for Encode would be
    // output for Decode. The seed serves both directions and stays.
    Select(TFunctionItem::Decode);
    EXPECT_EQ(Field(TField::NewFile), "");
    EXPECT_EQ(Field(TField::DiffFile), "");
    EXPECT_EQ(Field(TField::SeedFile), seed);
    EXPECT_FALSE(Enabled(TButton::ConvertButton));
}

TEST_F(Form1Test, FigureEndingInMixedCaseObjDerivesNoDifferenceName)
{
    ChooseSeed(Obj("seed.obj"));
    Select(TFunctionItem::Encode);
    // The ending ".Obj" gives no partner name, so the difference field stays empty, and with one
    // of three paths missing Convert stays off.
    ChooseFigure(Obj("robot.Obj"));
    EXPECT_EQ(Field(TField::DiffFile), "");
    EXPECT_FALSE(Enabled(TButton::ConvertButton));

    // The same rule with a name already derived: first.obj fills in first.pcf, and second.Obj
    // replaces only the figure field.
    ChooseFigure(Obj("first.obj"));
    ChooseFigure(Obj("second.Obj"));
    EXPECT_EQ(Field(TField::NewFile), Scratch.Path("second.Obj"));
    EXPECT_EQ(Field(TField::DiffFile), Scratch.Path("first.pcf"))
        << "the name derived from the previous figure stays";
}

// The overwrite question after each command that names an output, with every answer.
TEST_F(Form1Test, GuardAfterFigureOrDifferenceChoice)
{
    // Answer without a value means that no file lies at the output's name, so no question is
    // expected. With No the name gets an "A" before its ending, robot.pcf becoming robotA.pcf, and
    // a notice tells the user.
    struct TCase
    {
        const char* Label;
        TFunctionItem Function;
        std::optional<TPromptAnswer> Answer;
        const char* Output; // the field's name afterwards, empty when both fields were emptied
        TEvents Events;
    };
    const std::string difference = "prompt Difference File already exists. Overwrite?";
    const std::string figure = "prompt Figure File already exists. Overwrite?";
    const TCase cases[] = {
        { "Encode, no file", TFunctionItem::Encode, std::nullopt, "robot.pcf", { "beep" } },
        { "Encode, Yes", TFunctionItem::Encode, TPromptAnswer::Yes, "robot.pcf",
            { difference, "beep" } },
        { "Encode, No", TFunctionItem::Encode, TPromptAnswer::No, "robotA.pcf",
            { difference, "beep", "notice File name amended" } },
        { "Encode, Cancel", TFunctionItem::Encode, TPromptAnswer::Cancel, "",
            { difference, "beep" } },
        { "Decode, no file", TFunctionItem::Decode, std::nullopt, "robot.obj", { "beep" } },
        { "Decode, Yes", TFunctionItem::Decode, TPromptAnswer::Yes, "robot.obj",
            { figure, "beep" } },
        { "Decode, No", TFunctionItem::Decode, TPromptAnswer::No, "robotA.obj",
            { figure, "beep", "notice File name amended" } },
        { "Decode, Cancel", TFunctionItem::Decode, TPromptAnswer::Cancel, "", { figure, "beep" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFormUnderTest fresh;
        const bool encode = c.Function == TFunctionItem::Encode;
        // The output is the field the form fills in itself: the difference file in Encode, the
        // figure in Decode.
        const TField output = encode ? TField::DiffFile : TField::NewFile;
        fresh.ChooseSeed(fresh.Obj("seed.obj", "v 1 2 3\n"));
        fresh.Select(c.Function);
        if (c.Answer) {
            // The earlier output has to exist before the choice below, because the question is
            // asked as part of that choice.
            fresh.Obj(encode ? "robot.pcf" : "robot.obj", "an earlier output");
            fresh.Dialogs.PromptAnswers.push_back(*c.Answer);
        }
        if (encode)
            fresh.ChooseFigure(fresh.Obj("robot.obj", "v 1 2 3\n"));
        else
            fresh.ChooseDifference(fresh.Pcf("robot.pcf"));

        // Cancel empties both the chosen name and the derived one, which is why the two fields are
        // checked against the same flag.
        const bool emptied = !*c.Output;
        EXPECT_EQ(fresh.Field(output), emptied ? "" : fresh.Scratch.Path(c.Output));
        EXPECT_EQ(fresh.Field(TField::NewFile).empty(), emptied);
        EXPECT_EQ(fresh.Field(TField::DiffFile).empty(), emptied);
        EXPECT_EQ(fresh.Enabled(TButton::ConvertButton), !emptied);
        // Figure File is off in Decode anyway; in Encode only Cancel turns it off.
        EXPECT_EQ(fresh.Enabled(TButton::TransferButton), encode && !emptied);
        EXPECT_EQ(fresh.Field(TField::Originalseed), encode ? "" : "seed.obj")
            << "Cancel keeps the recorded name";
        TEvents& events = fresh.Dialogs.Events;
        // Two dialogs were opened, for the seed and for the figure or difference file, so the
        // first two events are dropped. The reference edits the fake's own record.
        events.erase(events.begin(), events.begin() + 2); // the dialogs
        EXPECT_EQ(events, c.Events);
    }
}

TEST_F(Form1Test, CancelInEncodeKeepsFigureFileDisabledUntilDecodeThenEncode)
{
    ChooseSeed(Obj("seed.obj"));
    Obj("robot.pcf", "an earlier difference");
    Select(TFunctionItem::Encode);
    Dialogs.PromptAnswers.push_back(TPromptAnswer::Cancel);
    ChooseFigure(Obj("robot.obj"));
    // After Cancel the button stays off, and a second click on Encode does not help, since the
    // item is already selected and its handler does nothing. Only a change to Decode and back
    // turns the button on again.
    EXPECT_FALSE(Enabled(TButton::TransferButton));
    EXPECT_FALSE(Enabled(TButton::ConvertButton)) << "emptying the fields runs their handlers";
    Select(TFunctionItem::Encode);
    EXPECT_FALSE(Enabled(TButton::TransferButton));
    Select(TFunctionItem::Decode);
    Select(TFunctionItem::Encode);
    EXPECT_TRUE(Enabled(TButton::TransferButton));
}

// Whatever disables the button the keyboard was on, the focus goes to the command the user needs
// next, never on to Exit, where the next Return would end the program; a button disabled
// elsewhere leaves it alone.
TEST_F(Form1Test, DisablingTheFocusedButtonMovesTheFocusToTheCommandNeededNext)
{
    using form::TControl;
    // FocusedBefore is the button that the step under test disables; FocusedAfter is where the
    // user can go on. In Encode that is the Encode item, because Figure File is disabled after
    // Cancel, while in Decode the Difference File button is still enabled and takes the focus.
    struct TCase
    {
        const char* Label;
        TFunctionItem Function;
        TControl FocusedBefore;
        bool WrongSeed; // Convert with a seed of another name
        bool CancelAtConvert; // Convert, with a file put at the output's name meanwhile
        TControl FocusedAfter;
    };
    const TCase cases[] = {
        { "Encode, Cancel at the question after Figure File", TFunctionItem::Encode,
            TControl::TransferButton, false, false, TControl::EncodeItem },
        { "Decode, Wrong Seed File", TFunctionItem::Decode, TControl::ConvertButton, true, false,
            TControl::SeedButton },
        { "Decode, Cancel at Convert's question", TFunctionItem::Decode, TControl::ConvertButton,
            false, true, TControl::DifferenceButton },
        { "Encode, Cancel at Convert's question", TFunctionItem::Encode, TControl::ConvertButton,
            false, true, TControl::EncodeItem },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFormUnderTest fresh;
        const bool encode = c.Function == TFunctionItem::Encode;
        const char* output = encode ? "robot.pcf" : "robot.obj";
        fresh.ChooseSeed(fresh.Obj("seed.obj"));
        fresh.Select(c.Function);
        // Decides when the overwrite question comes. With a file there now, it comes at the
        // choice; without one, the choice passes quietly and the question waits for Convert, after
        // a file has been put there.
        if (!c.CancelAtConvert)
            fresh.Obj(output, "an earlier output");
        const bool atConvert = c.WrongSeed || c.CancelAtConvert;
        // The focus is set just before the step that disables the button: here when that step is
        // the choice, further down when it is Convert.
        if (!atConvert)
            fresh.View.Focus(c.FocusedBefore);
        // Exactly one question is asked in each case, so one answer is enough. The wrong-seed case
        // needs Yes to keep its names and get as far as Convert, where the seed is refused; the
        // others cancel.
        fresh.Dialogs.PromptAnswers.push_back(
            c.WrongSeed ? TPromptAnswer::Yes : TPromptAnswer::Cancel);
        if (encode)
            fresh.ChooseFigure(fresh.Obj("robot.obj"));
        else
            fresh.ChooseDifference(fresh.Pcf("robot.pcf", c.WrongSeed ? "other.obj" : "seed.obj"));
        if (c.CancelAtConvert)
            fresh.Obj(output, "another program's file");
        if (atConvert) {
            fresh.View.Focus(c.FocusedBefore);
            fresh.Form.ConvertButtonClick();
        }
        EXPECT_EQ(fresh.View.Focused, c.FocusedAfter);
    }

    // The rest runs on the fixture's own form and covers a change of function. Leaving Decode
    // disables the focused Difference File button, so the focus moves to Figure File, its
    // counterpart in Encode.
    ChooseSeed(Obj("seed.obj"));
    Select(TFunctionItem::Decode);
    View.Focus(TControl::DifferenceButton);
    Select(TFunctionItem::Encode);
    EXPECT_EQ(View.Focused, TControl::TransferButton) << "Encode, from Difference File";
    // Now the change disables Figure File while the focus is on another button, and the focus must
    // not move.
    View.Focus(TControl::SeedButton);
    Select(TFunctionItem::Decode);
    EXPECT_EQ(View.Focused, TControl::SeedButton) << "Figure File disabled elsewhere";
}

// At Convert the window replaces only the file the user agreed to replace, as it was then: a
// file that appeared since, changed or was put in its place is asked about again, with the
// question's three answers as after the choice.
TEST_F(Form1Test, ConvertReplacesOnlyTheFileTheUserAgreedToReplace)
{
    // What happens to the output's name between the choice and Convert. EarlierConvert stands for
    // the form's own run: its result counts as a new file that the user has not agreed to replace.
    enum class TMeanwhile {
        Nothing,
        Appears,
        SavedAnew,
        SavedAnewTimeKept,
        PutInItsPlace,
        EarlierConvert
    };
    struct TCase
    {
        const char* Label;
        TFunctionItem Function;
        bool ExistsAtChoice; // and the user answers Yes
        TMeanwhile Meanwhile;
        std::optional<TPromptAnswer> AnswerAtConvert; // nothing: no question
        const char* Written; // the file the run writes, empty when it does not run
    };
    using enum TMeanwhile;
    // Where ExistsAtChoice is true, the Yes given at the choice covers just that file. The second
    // row needs no further question; the later rows with an agreed file ask again, because the
    // file is no longer the one agreed to.
    const TCase cases[] = {
        { "no file, none appears", TFunctionItem::Encode, false, Nothing, {}, "robot.pcf" },
        { "the agreed file, unchanged", TFunctionItem::Encode, true, Nothing, {}, "robot.pcf" },
        { "a file appears, Yes", TFunctionItem::Encode, false, Appears, TPromptAnswer::Yes,
            "robot.pcf" },
        { "a file appears, No", TFunctionItem::Encode, false, Appears, TPromptAnswer::No,
            "robotA.pcf" },
        { "a file appears, Cancel", TFunctionItem::Encode, false, Appears, TPromptAnswer::Cancel,
            "" },
        { "the agreed file saved anew", TFunctionItem::Encode, true, SavedAnew,
            TPromptAnswer::Cancel, "" },
        { "the agreed file saved anew to its size and time", TFunctionItem::Encode, true,
            SavedAnewTimeKept, TPromptAnswer::Cancel, "" },
        { "another file put in its place", TFunctionItem::Encode, true, PutInItsPlace,
            TPromptAnswer::Yes, "robot.pcf" },
        { "the output of an earlier Convert", TFunctionItem::Encode, true, EarlierConvert,
            TPromptAnswer::Cancel, "" },
        { "Decode: a file appears, No", TFunctionItem::Decode, false, Appears, TPromptAnswer::No,
            "robotA.obj" },
        { "Decode: the output of an earlier Convert, Yes", TFunctionItem::Decode, false,
            EarlierConvert, TPromptAnswer::Yes, "robot.obj" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFormUnderTest fresh;
        const bool encode = c.Function == TFunctionItem::Encode;
        const char* output = encode ? "robot.pcf" : "robot.obj";
        const std::string question = encode ? "prompt Difference File already exists. Overwrite?"
                                            : "prompt Figure File already exists. Overwrite?";
        const std::string seed = fresh.Obj("seed.obj", "v 1 2 3\n");
        // Made for Decode only: in Encode it would put a file at robot.pcf, the output's name, and
        // spoil the rows that start without one.
        const std::string pcf = encode ? "" : fresh.Pcf("robot.pcf");
        fresh.ChooseSeed(seed);
        fresh.Select(c.Function);
        if (c.ExistsAtChoice) {
            fresh.Obj(output, "the agreed file");
            fresh.Dialogs.PromptAnswers.push_back(TPromptAnswer::Yes);
        }
        if (encode)
            fresh.ChooseFigure(fresh.Obj("robot.obj", "v 1 2 4\n"));
        else
            fresh.ChooseDifference(pcf);
        const std::string target = fresh.Scratch.Path(output);
        switch (c.Meanwhile) {
        case Nothing:
            break;
        case Appears:
            fresh.Obj(output, "another program's file");
            break;
        case SavedAnew:
            fresh.Obj(output, "the agreed file, saved anew");
            break;
        case SavedAnewTimeKept: {
            // The new text has the same 15 characters as the old, and the old time is put back, so
            // neither size nor modification time shows the change. The form must still notice it.
            const auto modified = std::filesystem::last_write_time(target);
            fresh.Obj(output, "THE AGREED FILE");
            std::filesystem::last_write_time(target, modified);
            break;
        }
        case PutInItsPlace:
            // The file moved in has the same text as the agreed one, so comparing contents would
            // not be enough either. The rename replaces the file already at the target.
            std::filesystem::rename(fresh.Obj("elsewhere.tmp", "the agreed file"), target);
            break;
        case EarlierConvert:
            // The first Convert runs without a question, either because the file was agreed to or
            // because there was none. The assertion makes sure that it really wrote the output
            // before the second Convert is tried.
            fresh.Form.ConvertButtonClick();
            ASSERT_EQ(fresh.Dialogs.Events.back(), "notice Conversion Complete");
            break;
        }
        // Kept to show that No and Cancel leave the file at the output's name as it was. Empty
        // text stands for no file.
        const std::string before = std::filesystem::exists(target) ? TTempDir::Read(target) : "";
        // The events of the choice, and of an earlier Convert, are dropped so that only the
        // Convert below is compared.
        fresh.Dialogs.Events.clear();
        if (c.AnswerAtConvert)
            fresh.Dialogs.PromptAnswers.push_back(*c.AnswerAtConvert);
        fresh.Form.ConvertButtonClick();

        // The expected events are put together in order: the question with its beep, the notice
        // when No changed the name, then a second beep and the final notice if the run took place.
        // Cancel ends after the first beep.
        TEvents expected;
        if (c.AnswerAtConvert) {
            expected = { question, "beep" };
            if (*c.AnswerAtConvert == TPromptAnswer::No)
                expected.push_back("notice File name amended");
        }
        if (*c.Written) {
            expected.insert(expected.end(), { "beep", "notice Conversion Complete" });
            // A No is checked at the amended name, robotA.pcf or robotA.obj. For Encode the
            // reference is a second difference file made directly by the engine; for Decode it is
            // the figure text MakePcf encoded.
            EXPECT_EQ(TTempDir::Read(fresh.Scratch.Path(c.Written)),
                encode ? TTempDir::Read(MakePcf(fresh.Scratch, "reference.pcf")) : "v 1 2 4\n");
        }
        EXPECT_EQ(fresh.Dialogs.Events, expected);
        // Making a std::string of one side compares the text; two const char pointers would be
        // compared by address.
        if (c.Written != std::string(output))
            EXPECT_EQ(std::filesystem::exists(target) ? TTempDir::Read(target) : "", before)
                << "the file at the output's name is kept";
        if (!*c.Written) {
            EXPECT_EQ(fresh.Field(TField::NewFile), "") << "Cancel empties the fields";
            EXPECT_FALSE(fresh.Enabled(TButton::ConvertButton));
        }
    }
}

TEST_F(Form1Test, DifferenceFileShowsRecordedSeedAndDerivesFigureName)
{
    const std::string pcf = Pcf("robot.pcf");
    Select(TFunctionItem::Decode);
    // One choice fills three fields: the path itself, the seed name read from the header and the
    // figure name derived from the path. robot.obj does not exist, so the beep comes without a
    // question.
    ChooseDifference(pcf);
    EXPECT_EQ(Field(TField::DiffFile), pcf);
    EXPECT_EQ(Field(TField::Originalseed), "seed.obj");
    EXPECT_EQ(Field(TField::NewFile), Scratch.Path("robot.obj"));
    EXPECT_EQ(Dialogs.Events, (TEvents{ PcfDialog + "''", "beep" }));
    EXPECT_FALSE(Enabled(TButton::ConvertButton)) << "no seed chosen";
}

// Encoded and shown in the locale of the user in each case.
TEST_F(Form1Test, SeedNamesTravelInTheirRecordedBytesAndShowReadably)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        // Set before the form is built, so that encoding, reading and showing the name all happen
        // in this locale.
        const TUserLocale user(c.Locale);
        // The case is skipped where the file system cannot hold the name or the locale did not
        // take effect, as a failure there would say nothing about the form.
        if (!FileSystemHolds(c.FileName) || !user.InEffect())
            continue;
        TFormUnderTest fresh;
        fresh.Select(TFunctionItem::Encode);
        fresh.ChooseSeed(fresh.Obj(c.FileName, WindowsSeedContent));
        fresh.ChooseFigure(fresh.Obj("figure.obj", WindowsFigureContent));
        fresh.Form.ConvertButtonClick();
        const std::string difference = TTempDir::Read(fresh.Scratch.Path("figure.pcf"));
        // The seed name starts at offset 56, after 6 signature bytes, 4 count bytes and 46 bytes
        // of description with its CR. The CR after the name is compared too, so a recorded name
        // with extra bytes at its end would fail.
        EXPECT_EQ(difference.substr(56, c.Recorded.size() + 1), c.Recorded + "\r");

        // Decoded against a seed of each accepted name, in a folder of its own.
        for (const auto& accepted : c.Accepted) {
            SCOPED_TRACE(accepted);
            if (!FileSystemHolds(accepted))
                continue;
            const std::string other = fresh.Obj("accepted/" + accepted, WindowsSeedContent);
            const std::string pcf = fresh.Scratch.Write("accepted/figure.pcf", difference);
            // The figure of the previous round is removed first; otherwise choosing the difference
            // file would ask about overwriting it, and no answer is queued.
            std::filesystem::remove(FileSystemPath(fresh.Scratch.Path("accepted/figure.obj")));
            fresh.Select(TFunctionItem::Decode);
            fresh.ChooseSeed(other);
            fresh.ChooseDifference(pcf);
            EXPECT_EQ(fresh.Field(TField::Originalseed), c.Readable);
            fresh.Form.ConvertButtonClick();
            EXPECT_EQ(
                TTempDir::Read(fresh.Scratch.Path("accepted/figure.obj")), WindowsFigureContent);
            // Each accepted name is tried with only its own seed in the folder, so the next round
            // cannot succeed through a file left from this one.
            std::filesystem::remove(FileSystemPath(other));
            // Switching away makes the Decode click of the next round a real change, which empties
            // the names. With Decode still selected that click would do nothing.
            fresh.Select(TFunctionItem::Encode);
        }
    }
}

// Shown to a Western user: names in another code page read as Windows-1252.
TEST_F(Form1Test, DifferenceFilesMadeInEveryCodePageDecodeAgainstTheUtf8NamedSeed)
{
    const TUserLocale user(WesternLocale);
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        if (!FileSystemHolds(c.FileName))
            continue;
        TTempDir scratch;
        TFakeFormView view;
        TFakeDialogs dialogs;
        form::TForm1 form(view, dialogs);
        // Two answers are queued at once and taken in order: the seed for the Seed File click,
        // then the difference file. The figure name figure.obj follows from the latter.
        dialogs.ChosenFiles = { scratch.Write(c.FileName, WindowsSeedContent),
            scratch.Write("figure.pcf", HandMadeDifference(c.Recorded)) };
        view.Selected = TFunctionItem::Decode;
        form.FunctiongroupClick();
        form.SeedButtonClick();
        form.DifferenceButtonClick();
        // The name is shown as the Western reading of the recorded bytes, which may differ from
        // the file's name. Convert must still accept the seed, so its check cannot rest on the
        // text shown.
        EXPECT_EQ(view.Text(TField::Originalseed), c.WesternReadable);
        form.ConvertButtonClick();
        EXPECT_EQ(dialogs.Events.back(), "notice Conversion Complete");
        EXPECT_EQ(TTempDir::Read(scratch.Path("figure.obj")), WindowsFigureContent);
    }
}

TEST_F(Form1Test, DifferenceFileMadeOnWindowsDecodesAgainstAUtf8Seed)
{
    const TUserLocale user(WesternLocale);
    const std::string seed = Obj("Röbot.obj", WindowsSeedContent);
    // The difference bytes come from a fixture and not from this engine, so the test does not
    // merely check the engine against itself.
    const std::string pcf = Scratch.Write("robot.pcf", WindowsDifference());
    Select(TFunctionItem::Decode);
    ChooseSeed(seed);
    ChooseDifference(pcf);
    EXPECT_EQ(Field(TField::Originalseed), "Röbot.obj");
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events.back(), "notice Conversion Complete");
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robot.obj")), WindowsFigureContent);
}

TEST_F(Form1Test, DecodeOntoTheSeedItselfFailsAndKeepsTheSeed)
{
    // The figure's name follows from seed.pcf beside the seed: seed.obj, and the user says Yes.
    const std::string seed = Obj("seed.obj", "v 1 2 3\n");
    const std::string pcf = Pcf("seed.pcf");
    Select(TFunctionItem::Decode);
    ChooseSeed(seed);
    // The derived seed.obj exists, being the seed itself, so the usual question appears, and Yes
    // is needed to keep the name in the field until Convert.
    Dialogs.PromptAnswers.push_back(TPromptAnswer::Yes);
    ChooseDifference(pcf);
    ASSERT_EQ(Field(TField::NewFile), seed);
    Dialogs.Events.clear();
    Form.ConvertButtonClick();
    // The refusal arrives as an error with no beep, and although the user agreed to the overwrite,
    // the seed must be left untouched.
    EXPECT_EQ(Dialogs.Events, (TEvents{ "error Output would replace the seed." }));
    EXPECT_EQ(TTempDir::Read(seed), "v 1 2 3\n");
}

TEST_F(Form1Test, StartWithADifferenceFileActsAsDecodeAndDifferenceFile)
{
    const std::string robot = Pcf("robot.pcf");
    const std::string known = Pcf("known.pcf");
    Obj("known.obj");
    const std::string notPcf = Obj("figure.pcf", "v 1 2 3\n");
    // Boxes holds what the start may show besides the fields. The path appears in the difference
    // field in all four cases, even when the file is missing or is no difference file; the seed
    // and figure names appear only when the header could be read.
    struct TCase
    {
        std::string Path;
        TEvents Boxes;
        std::string Originalseed;
        std::string NewFile;
    };
    const TCase cases[] = {
        { robot, { "beep" }, "seed.obj", Scratch.Path("robot.obj") },
        { known, { "prompt Figure File already exists. Overwrite?", "beep" }, "seed.obj",
            Scratch.Path("known.obj") },
        { notPcf, { "beep", "notice Invalid PCF Format" }, "", "" },
        { Scratch.Path("absent.pcf"), { "error File not found." }, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        TFormUnderTest fresh;
        // Queued in each case but used only for known.pcf, whose partner known.obj exists.
        fresh.Dialogs.PromptAnswers.push_back(TPromptAnswer::Yes);
        // Members left out keep their defaults. Without Encode, a difference file alone selects
        // Decode.
        fresh.Form.OpenStartFiles({ .DifferenceFile = c.Path });
        EXPECT_EQ(fresh.View.Selected, TFunctionItem::Decode);
        EXPECT_TRUE(fresh.Enabled(TButton::DifferenceButton));
        EXPECT_TRUE(fresh.Visible(TIndicator::UpArrers));
        EXPECT_EQ(fresh.Field(TField::DiffFile), c.Path);
        EXPECT_EQ(fresh.Field(TField::Originalseed), c.Originalseed);
        EXPECT_EQ(fresh.Field(TField::NewFile), c.NewFile);
        EXPECT_EQ(fresh.Dialogs.Events, c.Boxes) << "no dialog, only what choosing the file shows";

        fresh.Dialogs.Events.clear();
        // The file came in without a dialog, yet the next dialog must offer its path, so the start
        // has to update what the dialog remembers as well as the field.
        fresh.Form.DifferenceButtonClick();
        EXPECT_EQ(fresh.Dialogs.Events, (TEvents{ PcfDialog + "'" + c.Path + "'" }))
            << "Difference File offers the file as if chosen through it";
    }
}

TEST_F(Form1Test, StartWithASeedAndAnotherFileChoosesBothAsTheirButtonsWould)
{
    const std::string seed = Obj("seed.obj", "v 1 2 3\n");
    const std::string figure = Obj("robot.obj", "v 1 2 4\n");
    Obj("robot.pcf", "an earlier difference");
    Dialogs.PromptAnswers.push_back(TPromptAnswer::No);
    // Naming both files at the start still asks about the existing robot.pcf. No turns the derived
    // name into robotA.pcf, and Convert is ready without another click.
    Form.OpenStartFiles({ .Encode = true, .SeedFile = seed, .FigureFile = figure });
    EXPECT_EQ(View.Selected, TFunctionItem::Encode);
    EXPECT_EQ(Field(TField::SeedFile), seed);
    EXPECT_EQ(Field(TField::NewFile), figure);
    EXPECT_EQ(Field(TField::DiffFile), Scratch.Path("robotA.pcf"));
    EXPECT_EQ(Dialogs.Events,
        (TEvents{ "prompt Difference File already exists. Overwrite?", "beep",
            "notice File name amended" }));
    EXPECT_TRUE(Enabled(TButton::ConvertButton));
    Dialogs.Events.clear();
    Form.SeedButtonClick();
    // Seed File and Figure File share one dialog, which offers the path it was given last. The
    // figure is taken after the seed, so its path appears here.
    EXPECT_EQ(Dialogs.Events, (TEvents{ ObjDialog + "'" + figure + "'" }));

    // A second form for the Decode direction. Its seed lies in the first form's folder and its
    // difference file in its own, so the figure is seen to go beside the difference file and not
    // beside the seed.
    TFormUnderTest decode;
    const std::string pcf = decode.Pcf("gift.pcf");
    decode.Form.OpenStartFiles({ .SeedFile = seed, .DifferenceFile = pcf });
    EXPECT_EQ(decode.View.Selected, TFunctionItem::Decode);
    EXPECT_EQ(decode.Field(TField::SeedFile), seed);
    EXPECT_EQ(decode.Field(TField::DiffFile), pcf);
    EXPECT_EQ(decode.Field(TField::NewFile), decode.Scratch.Path("gift.obj"));
    EXPECT_EQ(decode.Field(TField::Originalseed), "seed.obj");
    decode.Dialogs.Events.clear();
    decode.Form.ConvertButtonClick();
    EXPECT_EQ(decode.Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
    EXPECT_EQ(TTempDir::Read(decode.Scratch.Path("gift.obj")), "v 1 2 4\n");
}

// A drop does what choosing the file with the button of the field it lands on does, or, for a
// difference file landing elsewhere, what a start with it does; otherwise nothing at all.
TEST_F(Form1Test, DroppedFilesAreChosenAsWithTheButtonOfTheFieldTheyLandOn)
{
    using form::TControl;
    const std::string seed = Obj("seed.obj", "v 1 2 3\n");
    const std::string figure = Obj("robot.obj", "v 1 2 4\n");
    // Making this file also creates the folder "made", which the folder case below drops.
    const std::string pcf = Pcf("gift.pcf");
    const std::string derivedPcf = Scratch.Path("robot.pcf");
    const std::string derivedFigure = Scratch.Path("gift.obj");
    struct TCase
    {
        const char* Label;
        TFunctionItem Function; // selected before the drop
        std::optional<TControl> Onto;
        std::vector<std::string> Paths;
        // The fields afterwards, seed, figure and difference file; all empty: no change.
        std::array<std::string, 3> Fields;
        TFunctionItem FunctionAfter;
    };
    using enum TFunctionItem;
    // An empty Fields means that the drop is refused. A difference file dropped on its own field
    // in Encode is refused because that button is off, yet the same file dropped on the logo
    // switches to Decode and is taken. Several files, folders and missing files are refused.
    const TCase cases[] = {
        { "seed on its field", None, TControl::SeedFile, { seed }, { seed, "", "" }, None },
        { "seed on its button", Decode, TControl::SeedButton, { seed }, { seed, "", "" }, Decode },
        { "figure in Encode", Encode, TControl::NewFile, { figure }, { "", figure, derivedPcf },
            Encode },
        { "figure in Decode, its button off", Decode, TControl::NewFile, { figure }, {}, Decode },
        { "difference file in Decode", Decode, TControl::DifferenceButton, { pcf },
            { "", derivedFigure, pcf }, Decode },
        { "difference file on its field in Encode, off", Encode, TControl::DiffFile, { pcf }, {},
            Encode },
        { "difference file elsewhere", Encode, TControl::Logo, { pcf }, { "", derivedFigure, pcf },
            Decode },
        { "difference file on no control", None, std::nullopt, { pcf }, { "", derivedFigure, pcf },
            Decode },
        { "figure elsewhere", Encode, TControl::Originalseed, { figure }, {}, Encode },
        { "two files", None, TControl::SeedFile, { seed, figure }, {}, None },
        { "a folder", None, TControl::SeedFile, { Scratch.Path("made") }, {}, None },
        { "a file gone", None, TControl::SeedFile, { Scratch.Path("gone.obj") }, {}, None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFormUnderTest fresh;
        // None is already the state of a new form, so there is nothing to click.
        if (c.Function != None)
            fresh.Select(c.Function);
        const bool takes = c.Fields != std::array<std::string, 3>{};
        // Asked before the drop, as a window does while the file hovers. The answer has to agree
        // with what the drop then does, or the pointer would promise something else.
        EXPECT_EQ(fresh.Form.TakesDrop(c.Onto, c.Paths), takes);
        fresh.Form.FilesDropped(c.Onto, c.Paths);
        EXPECT_EQ(fresh.View.Selected, c.FunctionAfter);
        EXPECT_EQ(fresh.Field(TField::SeedFile), c.Fields[0]);
        EXPECT_EQ(fresh.Field(TField::NewFile), c.Fields[1]);
        EXPECT_EQ(fresh.Field(TField::DiffFile), c.Fields[2]);
        // The figure field is filled just in the cases that choose or derive an output, and those
        // run the overwrite check with its beep. A seed alone, or a refused drop, leaves no event.
        EXPECT_EQ(fresh.Dialogs.Events, c.Fields[1].empty() ? TEvents{} : TEvents{ "beep" })
            << "no dialog, and the beep that follows the overwrite check";
    }

    // The questions, notices and partner names of the button's choice come with the drop.
    Select(TFunctionItem::Encode);
    // Written only after the loop, because the figure case above derives this same robot.pcf and
    // expects to find no file there.
    Obj("robot.pcf", "an earlier difference");
    Dialogs.PromptAnswers.push_back(TPromptAnswer::No);
    Form.FilesDropped(TControl::TransferButton, { figure });
    EXPECT_EQ(Field(TField::DiffFile), Scratch.Path("robotA.pcf"));
    EXPECT_EQ(Dialogs.Events,
        (TEvents{ "prompt Difference File already exists. Overwrite?", "beep",
            "notice File name amended" }));
}

#ifndef _WIN32
// Names as Linux holds them, bytes that are no UTF-8 text among them, from the command line.
TEST_F(Form1Test, PathsThatAreNoUtf8TextConvertByteForByte)
{
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // split the "b" of "bot" would become part of the escape. The same holds for the "ed" in the
    // seed's name. Each of these bytes followed by an ASCII letter is invalid UTF-8.
    const std::string folder = "R\xF6"
                               "bot-figuren/";
    // Writing the seed comes first because it also creates the folder into which the engine then
    // writes the difference file.
    const std::string seed = Obj(folder
            + "s\xE9"
              "ed.obj",
        "v 1 2 3\n");
    const std::string pcf = MakePcf(Scratch,
        folder
            + "fig\xFC"
              "r.pcf",
        "s\xE9"
        "ed.obj");
    Form.OpenStartFiles({ .DifferenceFile = pcf });
    EXPECT_EQ(Field(TField::NewFile),
        Scratch.Path(folder
            + "fig\xFC"
              "r.obj"));
    ChooseSeed(seed);
    // The recorded name and the chosen file's name hold the same raw 0xE9, so the run succeeds
    // only if neither was changed on its way through the form.
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events.back(), "notice Conversion Complete");
    EXPECT_EQ(TTempDir::Read(Scratch.Path(folder
                  + "fig\xFC"
                    "r.obj")),
        "v 1 2 4\n");
}
#endif

TEST_F(Form1Test, WrongSignatureAfterValidFileKeepsEarlierNames)
{
    ChooseSeed(Obj("seed.obj"));
    Select(TFunctionItem::Decode);
    ChooseDifference(Pcf("robot.pcf"));
    // The text is longer than a signature, so the file is refused for what it says and not for
    // ending early.
    const std::string invalid = Scratch.Write("other.pcf", "PCF1.1 not ours\r");
    Dialogs.Events.clear();
    ChooseDifference(invalid);

    EXPECT_EQ(Dialogs.Events,
        (TEvents{ PcfDialog + "'" + Scratch.Path("robot.pcf") + "'", "beep",
            "notice Invalid PCF Format" }));
    // The difference field already shows the new path while the figure and seed names still belong
    // to the earlier file. Nothing is derived from a header that was refused.
    EXPECT_EQ(Field(TField::NewFile), Scratch.Path("robot.obj"));
    EXPECT_EQ(Field(TField::Originalseed), "seed.obj");
    EXPECT_EQ(Field(TField::DiffFile), invalid);
    ASSERT_TRUE(Enabled(TButton::ConvertButton)) << "all three paths are set";

    Dialogs.Events.clear();
    // Convert is enabled by the three paths alone, so the header has to be checked again in the
    // run, before an output appears.
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Invalid PCF Format" }));
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("robot.obj")));
}

// After "Wrong Seed File", Convert comes back with a change of any path field, and only then.
TEST_F(Form1Test, WrongSeedDisablesConvertUntilAPathChanges)
{
    const std::string other = Obj("other.obj");
    ChooseSeed(other);
    Select(TFunctionItem::Decode);
    ChooseDifference(Pcf("robot.pcf"));
    EXPECT_EQ(Field(TField::Originalseed), "seed.obj");
    ASSERT_TRUE(Enabled(TButton::ConvertButton)) << "the mismatch is caught at Convert";

    // Clicks Convert and expects the refusal. It asserts that Convert was turned off, so that the
    // enabled state checked after each following step is the work of that step. The assertion
    // leaves only the lambda, not the test.
    const auto wrongSeed = [this] {
        Dialogs.Events.clear();
        Form.ConvertButtonClick();
        EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Wrong Seed File" }));
        ASSERT_FALSE(Enabled(TButton::ConvertButton));
    };
    wrongSeed();
    ChooseSeed(other);
    EXPECT_FALSE(Enabled(TButton::ConvertButton)) << "the same path again is no change";
    ChooseSeed(Obj("elsewhere/seed.obj"));
    EXPECT_TRUE(Enabled(TButton::ConvertButton)) << "another seed file";

    // Going back to the wrong seed is itself a change of path, so Convert is on again and can be
    // clicked for the next refusal.
    ChooseSeed(other);
    wrongSeed();
    // This choice changes two fields at once, as another.pcf also gives another.obj. The step
    // after it separates the two.
    ChooseDifference(Pcf("another.pcf"));
    EXPECT_TRUE(Enabled(TButton::ConvertButton)) << "another difference file";

    // "robot.pc" names the same figure as "robot.pcf": only the difference field changes.
    wrongSeed();
    // A copy is needed, as Field returns a reference to the view's text and the comparison would
    // otherwise be of the field with itself.
    const std::string figure = Field(TField::NewFile);
    // A valid header is copied, so the figure name really is derived again and comes out as the
    // same another.obj. With the seed and figure fields unchanged, only the difference field can
    // turn Convert back on.
    ChooseDifference(Scratch.Write("another.pc", TTempDir::Read(Scratch.Path("another.pcf"))));
    ASSERT_EQ(Field(TField::NewFile), figure);
    EXPECT_TRUE(Enabled(TButton::ConvertButton)) << "the difference field's own change";
}

#ifndef _WIN32
// Counted through the process's own view of its descriptors.
TEST_F(Form1Test, DifferenceFileIsClosedOnEveryPath)
{
    // Counting opens the directory, which takes a descriptor of its own. It is part of both
    // counts, so the comparison still holds.
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
            std::filesystem::directory_iterator());
    };
    const std::string valid = Pcf("robot.pcf");
    const std::string invalid = Scratch.Write("invalid.pcf", "PCF1.1 not ours\r");
    // The first 20 bytes end inside the description, so reading the header throws.
    const std::string cut = Scratch.Write("cut.pcf", TTempDir::Read(valid).substr(0, 20));
    Select(TFunctionItem::Decode);
    // The three files take the three ways out of reading a header: a result, a refusal and an
    // exception. The file must be closed on each.
    for (const std::string& difference : { valid, invalid, cut }) {
        SCOPED_TRACE(difference);
        const auto before = openFiles();
        ChooseDifference(difference);
        EXPECT_EQ(openFiles(), before);
    }
}
#endif

TEST_F(Form1Test, CancelledDialogsChangeNothing)
{
    ChooseSeed(Obj("other.obj"));
    Select(TFunctionItem::Decode);
    ChooseDifference(Pcf("robot.pcf"));
    // Convert is turned off while all three paths are set. A cancelled dialog that wrongly ran the
    // change handlers would turn it on again and show up in the state below.
    Form.ConvertButtonClick();
    ASSERT_FALSE(Enabled(TButton::ConvertButton)) << "the wrong seed disables Convert";

    // The tuple holds copies of the texts, although Field returns references, so it is a true
    // snapshot to compare with later.
    const auto state = [this] {
        return std::make_tuple(Field(TField::SeedFile), Field(TField::NewFile),
            Field(TField::DiffFile), Field(TField::Originalseed), Enabled(TButton::ConvertButton));
    };
    const auto before = state();
    Dialogs.Events.clear();
    ChooseSeed("");
    ChooseDifference("");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Dialogs.Events.size(), 2u) << "nothing but the two dialogs";

    Select(TFunctionItem::Encode);
    Dialogs.Events.clear();
    ChooseFigure("");
    EXPECT_EQ(Field(TField::NewFile), "");
    // The dialog is the only event. The beep that follows an overwrite check is absent too, so the
    // command ended as soon as the dialog was cancelled.
    EXPECT_EQ(Dialogs.Events, (TEvents{ ObjDialog + "'" + Scratch.Path("other.obj") + "'" }))
        << "no overwrite check";
}

TEST_F(Form1Test, UnreadableDifferenceFileFailsAfterShowingItsPath)
{
    struct TCase
    {
        const char* Label;
        std::optional<std::string> Content; // none: the file does not exist
        const char* Originalseed;
        const char* Error;
    };
    // Its header is 66 bytes long: 56 before the name, 8 for "seed.obj", the CR and the 0x1A.
    const std::string whole = TTempDir::Read(Pcf("robot.pcf"));
    // Searching for the CR from offset 56 skips the one that ends the description, so the cut
    // after 64 bytes leaves the name without its end. The last case keeps 65 bytes, name line
    // included: the recorded seed is shown before the read of the next byte fails.
    const TCase cases[] = {
        { "missing", std::nullopt, "", "error File not found." },
        { "empty", "", "", "error Read beyond end of file." },
        { "inside the description", whole.substr(0, 20), "", "error Read beyond end of file." },
        { "name line without its end", whole.substr(0, whole.find('\r', 56)), "",
            "error Read beyond end of file." },
        { "right after the name line", whole.substr(0, whole.find('\x1A')), "seed.obj",
            "error Read beyond end of file." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFormUnderTest fresh;
        fresh.Select(TFunctionItem::Decode);
        const std::string path
            = c.Content ? fresh.Obj("cut.pcf", *c.Content) : fresh.Scratch.Path("absent.pcf");
        fresh.ChooseDifference(path);
        EXPECT_EQ(fresh.Field(TField::DiffFile), path);
        EXPECT_EQ(fresh.Field(TField::Originalseed), c.Originalseed);
        // The failure comes before a figure name is derived, so this field stays empty even when
        // the seed name was already shown.
        EXPECT_EQ(fresh.Field(TField::NewFile), "");
        // A failure shows in the error box with a full stop at its end, which the exception's own
        // text lacks, and with no beep.
        EXPECT_EQ(fresh.Dialogs.Events, (TEvents{ PcfDialog + "''", c.Error }));

        // The same form then takes a good file, so the failure must leave nothing behind that
        // blocks the next choice.
        fresh.ChooseDifference(fresh.Pcf("robot.pcf"));
        EXPECT_EQ(fresh.Field(TField::NewFile), fresh.Scratch.Path("robot.obj"))
            << "the form goes on";
    }
}

TEST_F(Form1Test, DialogsOfferTheirLastPath)
{
    const std::string seed = Obj("seed.obj");
    const std::string figure = Obj("robot.obj");
    Select(TFunctionItem::Encode);
    ChooseSeed(seed);
    ChooseFigure(figure);
    ChooseSeed("");
    Select(TFunctionItem::Decode);
    ChooseDifference("");
    // Seed File and Figure File use one dialog, so the third Obj dialog offers the figure, though
    // it was opened for the seed. The difference dialog has its own path and still offers nothing.
    EXPECT_EQ(Dialogs.Events,
        (TEvents{ ObjDialog + "''", ObjDialog + "'" + seed + "'", "beep",
            ObjDialog + "'" + figure + "'", PcfDialog + "''" }));
}

TEST(Form1, DialogsOpenInTheFolderOfTheFileLastChosenOrGiven)
{
    struct TCase
    {
        const char* Label;
        // What the user did, in a form whose scratch folder holds seeds/seed.obj,
        // figs/robot.obj and gifts/robot.pcf.
        std::function<void(TFormUnderTest&)> Do;
        // Where Seed File's dialog and then Difference File's open, and the paths they offer.
        const char* Folder;
        // The two dialogs share the folder but not the path: the one used last offers its file,
        // while the other opens in that folder with no file offered. After a seed that follows a
        // difference file, the difference dialog thus offers nothing.
        const char* SeedOffers;
        const char* DifferenceOffers;
    };
    const auto seed = [](TFormUnderTest& f) { f.ChooseSeed(f.Scratch.Path("seeds/seed.obj")); };
    const auto start = [](TFormUnderTest& f) {
        f.Form.OpenStartFiles({ .DifferenceFile = f.Scratch.Path("gifts/robot.pcf") });
    };
    const auto difference = [](TFormUnderTest& f) {
        f.Select(TFunctionItem::Decode);
        f.ChooseDifference(f.Scratch.Path("gifts/robot.pcf"));
    };
    const auto figure = [](TFormUnderTest& f) {
        f.Select(TFunctionItem::Encode);
        f.ChooseFigure(f.Scratch.Path("figs/robot.obj"));
    };
    const TCase cases[] = {
        { "nothing chosen yet", [](TFormUnderTest&) {}, "", "", "" },
        { "a seed chosen", seed, "seeds", "seeds/seed.obj", "" },
        { "a difference file given at start", start, "gifts", "", "gifts/robot.pcf" },
        { "a difference file chosen after the seed",
            [&](TFormUnderTest& f) {
                seed(f);
                difference(f);
            },
            "gifts", "", "gifts/robot.pcf" },
        { "a seed chosen after a difference file given at start",
            [&](TFormUnderTest& f) {
                start(f);
                seed(f);
            },
            "seeds", "seeds/seed.obj", "" },
        { "a figure chosen after a difference file given at start",
            [&](TFormUnderTest& f) {
                start(f);
                figure(f);
            },
            "figs", "figs/robot.obj", "" },
        { "a cancelled dialog after a seed chosen",
            [&](TFormUnderTest& f) {
                seed(f);
                f.ChooseSeed("");
            },
            "seeds", "seeds/seed.obj", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TFormUnderTest f;
        f.Obj("seeds/seed.obj");
        f.Obj("figs/robot.obj");
        // Created by hand because the engine writes the difference file straight to its path,
        // while the other two folders come with the files written into them.
        std::filesystem::create_directory(FileSystemPath(f.Scratch.Path("gifts")));
        f.Pcf("gifts/robot.pcf");
        // An empty entry stays empty, since it means that no folder or file is offered; joined to
        // the scratch folder it would name that folder instead.
        const auto inScratch
            = [&f](const std::string& path) { return path.empty() ? path : f.Scratch.Path(path); };
        c.Do(f);
        // What the user did is dropped from both records, so that only the two dialogs opened
        // below are compared.
        f.Dialogs.Events.clear();
        f.Dialogs.OpenedIn.clear();
        // Puts the form into the function in which Difference File is available. It may empty the
        // figure and difference fields, but the paths the dialogs remember must survive it.
        f.Select(TFunctionItem::Decode);
        // Both dialogs are cancelled, so opening the first cannot change what the second starts
        // from.
        f.ChooseSeed("");
        f.ChooseDifference("");
        EXPECT_EQ(f.Dialogs.OpenedIn, (TEvents{ inScratch(c.Folder), inScratch(c.Folder) }));
        EXPECT_EQ(f.Dialogs.Events,
            (TEvents{ ObjDialog + "'" + inScratch(c.SeedOffers) + "'",
                PcfDialog + "'" + inScratch(c.DifferenceOffers) + "'" }));
    }
}

TEST_F(Form1Test, TypicalEncodeAndDecodeMatchTheEngine)
{
    // The figure differs in two numbers, one of them longer than in the seed, and has one more
    // line, so the files also differ in length.
    const std::string seedText = "# seed\nv 0.1 0.2 0.3\nv 1.0 2.0 3.0\nf 1 2 3\n";
    const std::string figureText = "# seed\nv 0.1 0.25 0.3\nv 1.0 2.0 3.5\nf 1 2 3\ng hat\n";
    const std::string seed = Obj("seed.obj", seedText);
    const std::string figure = Obj("robot.obj", figureText);

    Select(TFunctionItem::Encode);
    ChooseSeed(seed);
    ChooseFigure(figure);
    ASSERT_TRUE(Enabled(TButton::ConvertButton));
    Dialogs.Events.clear();
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
    // Both the arrows and the progress bar are hidden once the run is over, while the bar's value
    // stays at 100 and Convert can be clicked again.
    EXPECT_FALSE(Visible(TIndicator::DnArrers));
    EXPECT_FALSE(Visible(TIndicator::ProgressBar1));
    EXPECT_EQ(View.Progress, 100);
    EXPECT_TRUE(Enabled(TButton::ConvertButton));

    // The same files are encoded by the engine directly, under another output name. Equal bytes
    // show that the form passes on the right paths and mode and adds nothing of its own.
    engine::TRunRequest direct;
    direct.EncodeMode = true;
    direct.SeedFile = seed;
    direct.NewFile = figure;
    direct.DiffFile = Scratch.Path("direct.pcf");
    TFakeRunProgress quiet;
    engine::RunConversion(direct, quiet);
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robot.pcf")), TTempDir::Read(direct.DiffFile));

    Select(TFunctionItem::Decode);
    ChooseSeed(seed);
    // robot.obj, the figure encoded above, lies at the name derived from robot.pcf. The No sends
    // the output to robotA.obj and so keeps the original for the comparison at the end.
    Dialogs.PromptAnswers.push_back(TPromptAnswer::No);
    ChooseDifference(Scratch.Path("robot.pcf"));
    EXPECT_EQ(Field(TField::NewFile), Scratch.Path("robotA.obj"));
    Dialogs.Events.clear();
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
    EXPECT_FALSE(Visible(TIndicator::UpArrers));
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robotA.obj")), figureText);
    EXPECT_EQ(TTempDir::Read(figure), figureText) << "the modified figure was not replaced";
}

TEST_F(Form1Test, FailedConvertShowsErrorAndKeepsFormUsable)
{
    Select(TFunctionItem::Encode);
    // A path is taken as the dialog gives it; that the file is missing is noticed only at Convert.
    ChooseSeed(Scratch.Path("absent.obj"));
    ChooseFigure(Obj("robot.obj"));
    Dialogs.Events.clear();
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events, (TEvents{ "error File not found." }));
    // Unlike after a wrong seed, Convert stays on, so the user can put the file in place and click
    // again without choosing anything anew.
    EXPECT_TRUE(Enabled(TButton::ConvertButton));
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("robot.pcf")));

    // With the seed now there, the same names convert. No question comes first, which also shows
    // that the failed run left no file at the output's name.
    Obj("absent.obj");
    Dialogs.Events.clear();
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events, (TEvents{ "beep", "notice Conversion Complete" }));
}

// Too little memory is said in words, as every other failure.
TEST(Form1, TooLittleMemoryShowsInTheErrorBox)
{
    struct TExhaustedDialogs : TFakeDialogs
    {
        std::optional<std::string> Execute(const form::TOpenDialog&) override
        {
            // Thrown from inside the dialog, so the exception passes through the button's handler.
            // It is no TFailure, and the form must catch it there and show its own text.
            throw std::bad_alloc();
        }
    };
    TFakeFormView view;
    TExhaustedDialogs dialogs;
    form::TForm1 form(view, dialogs);
    form.FormCreate();
    form.SeedButtonClick();
    EXPECT_EQ(dialogs.Events, (TEvents{ "error Not enough memory." }));
}

TEST_F(Form1Test, RunFailingMidwayLeavesProgressWhereItWas)
{
    const std::string block(10000, 'a');
    Select(TFunctionItem::Encode);
    // The files agree in their first 20000 bytes and differ only in the last one, so the run fails
    // after it has made progress. Two blocks of three are done by then, which is 66 percent,
    // rounded down.
    ChooseSeed(Obj("seed.obj", block + block + "\xE9"));
    ChooseFigure(Obj("robot.obj", block + block + "a"));
    Form.ConvertButtonClick();
    EXPECT_EQ(Dialogs.Events.back(), "error Range check error.");
    // After a failure the bar stays visible at the value reached, in contrast to a completed run,
    // which hides it. The arrows are hidden in both.
    EXPECT_TRUE(Visible(TIndicator::ProgressBar1));
    EXPECT_EQ(View.Progress, 66);
    EXPECT_FALSE(Visible(TIndicator::DnArrers));
}

TEST_F(Form1Test, HelpTextsLineByLine)
{
    Form.Instructions1Click();
    Form.About1Click();
    // Each text is compared whole with the form's constant, so both must reach the box unshortened
    // and in the order of the clicks.
    EXPECT_EQ(Dialogs.Events,
        (TEvents{ "notice " + std::string(form::IntroductionText),
            "notice " + std::string(form::AboutText) }))
        << "help texts come with no beep";
}

TEST_F(Form1Test, ExitClosesTheWindow)
{
    Form.ExitButtonClick();
    // Closing is asked of the view, with no question first, so the fake only has to note that it
    // happened.
    EXPECT_TRUE(View.Closed);
    EXPECT_TRUE(Dialogs.Events.empty());
}
