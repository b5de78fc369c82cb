// Partner names, amended names and the overwrite guard.
#include "names/partner_names.h"
#include "support/feedback_recorder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

using TEvents = std::vector<std::string>;
using TRecordedFeedback = TFeedbackRecorder<platform::TFeedback>;
using TAction = names::TGuardDecision::TAction;

// The ending may be all small or all capital letters, but a mixed one such as .Obj gives no name.
// The stripping stops at the first character that does not fit: bob.obj loses j, b, o and the dot,
// and the b before the dot stays. Repeated dots go together, so a..obj becomes a.pcf.
TEST(PartnerNames, DifferenceNameForStripsEveryTrailingLetterOfObj)
{
    struct TCase
    {
        const char* Figure;
        std::optional<std::string> Difference;
    };
    const TCase cases[] = {
        { R"(C:\Figs\robot.obj)", R"(C:\Figs\robot.pcf)" },
        { R"(C:\Figs\robot.OBJ)", R"(C:\Figs\robot.pcf)" },
        { R"(C:\Figs\robot.Obj)", std::nullopt },
        { R"(C:\Figs\a..obj)", R"(C:\Figs\a.pcf)" },
        { "/home/ann/figs/bob.obj", "/home/ann/figs/bob.pcf" },
        { "/home/ann/figs/robot", std::nullopt },
        { ".obj", ".pcf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Figure);
        EXPECT_EQ(names::DifferenceNameFor(c.Figure), c.Difference);
    }
}

// No ending is refused here. From "staff" both trailing f's go, leaving "sta", and .obj is added.
// Capital PCF matches none of the small letters, so the whole name stays and gets .obj after it.
TEST(PartnerNames, FigureNameForStripsLowerCasePcfWhateverTheEnding)
{
    struct TCase
    {
        const char* Difference;
        const char* Figure;
    };
    const TCase cases[] = {
        { R"(C:\Figs\robot.pcf)", R"(C:\Figs\robot.obj)" },
        { R"(C:\Figs\robot.PCF)", R"(C:\Figs\robot.PCF.obj)" },
        { R"(C:\Figs\staff)", R"(C:\Figs\sta.obj)" },
        { R"(C:\Figs\x.pc)", R"(C:\Figs\x.obj)" },
        { "/home/ann/figs/robot.pcf", "/home/ann/figs/robot.obj" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Difference);
        EXPECT_EQ(names::FigureNameFor(c.Difference), c.Figure);
    }
}

// The name passed in is not looked up first: even with no existing files the result is robotA.
// Each taken name adds one more A and one more notice.
TEST(PartnerNames, AmendFileNameKeepsTheFolderAndNoticesEveryLevel)
{
    struct TCase
    {
        std::set<std::string> Existing;
        const char* Amended;
        std::size_t Notices;
    };
    const TCase cases[] = {
        { {}, R"(C:\Figs\robotA.pcf)", 1 },
        { { R"(C:\Figs\robotA.pcf)" }, R"(C:\Figs\robotAA.pcf)", 2 },
        { { R"(C:\Figs\robotA.pcf)", R"(C:\Figs\robotAA.pcf)" }, R"(C:\Figs\robotAAA.pcf)", 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Amended);
        TRecordedFeedback feedback;
        // This stands in for the look at the disk, so the taken names come from the case alone.
        const auto exists = [&](const std::string& name) { return c.Existing.count(name) > 0; };
        EXPECT_EQ(names::AmendFileName(R"(C:\Figs\robot.pcf)", feedback, exists), c.Amended);
        // This builds a list of as many equal notices as the case expects, so any other event
        // fails the comparison too.
        EXPECT_EQ(feedback.Events, TEvents(c.Notices, "notice File name amended"));
    }
}

TEST(PartnerNames, AmendFileNameLooksInTheNamesOwnFolder)
{
    TTempDir scratch;
    const std::string taken = scratch.Write("figs/robot.pcf", "taken");
    // With robotA taken in the same folder, the answer must go on to robotAA. A search in any
    // other folder would find robotA free and stop there.
    scratch.Write("figs/robotA.pcf", "taken too");
    TRecordedFeedback feedback;
    EXPECT_EQ(names::AmendFileName(taken, feedback), scratch.Path("figs/robotAA.pcf"));
    EXPECT_EQ(feedback.Events.size(), 2u);
    // Without an extension the A goes at the very end of the name.
    EXPECT_EQ(
        names::AmendFileName(scratch.Path("figs/staff"), feedback), scratch.Path("figs/staffA"));
}

TEST(PartnerNames, GuardAsksOnlyForAnExistingFileAndAlwaysBeeps)
{
    TTempDir scratch;
    const std::string existing = scratch.Write("robot.pcf", "old");
    const std::string question = names::DifferenceExistsQuestion;
    const std::string prompt = "prompt " + question;
    // An Answer left empty means that no prompt may appear. Name is filled only for UseName, the
    // one action that brings a new name.
    struct TCase
    {
        const char* Label;
        std::string Field;
        std::optional<platform::TPromptAnswer> Answer;
        TAction Action;
        std::string Name;
        TEvents Events;
    };
    // The order of events counts: the prompt comes before the beep, and the notice of an amended
    // name after it. An empty field is treated like a file that does not exist, with a beep and no
    // question.
    const TCase cases[] = {
        { "no such file", scratch.Path("new.pcf"), std::nullopt, TAction::Keep, "", { "beep" } },
        { "empty field", "", std::nullopt, TAction::Keep, "", { "beep" } },
        { "yes", existing, platform::TPromptAnswer::Yes, TAction::Keep, "", { prompt, "beep" } },
        { "no", existing, platform::TPromptAnswer::No, TAction::UseName, scratch.Path("robotA.pcf"),
            { prompt, "beep", "notice File name amended" } },
        { "cancel", existing, platform::TPromptAnswer::Cancel, TAction::ClearFields, "",
            { prompt, "beep" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TRecordedFeedback feedback;
        // The answer has to be queued before the guard runs, since the guard asks for it during
        // the call.
        if (c.Answer)
            feedback.PromptAnswers.push_back(*c.Answer);
        const auto decision = names::GuardExistingFile(c.Field, question, feedback);
        EXPECT_EQ(decision.Action, c.Action);
        EXPECT_EQ(decision.Name, c.Name);
        EXPECT_EQ(feedback.Events, c.Events);
    }
}
