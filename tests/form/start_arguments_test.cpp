// The window's command line: which files it opens, and what it answers instead.
#include "form/start_arguments.h"

#include "kelpo_version.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using form::TStartFiles;
using form::TStartText;

struct TCase
{
    // The program's own name is not among these: the row with an empty list expects a start with
    // no files, and a lone "gift.pcf" is the first element.
    std::vector<std::string> Arguments;
    // Decides whether "/?" asks for help or names a file; the table holds it both ways, since a
    // leading slash is an ordinary path elsewhere.
    bool WindowsSwitches = false;
    // The files, or the start of the text with whether it is a failure.
    std::optional<TStartFiles> Files;
    // Read only when Files is empty. An empty prefix would match whatever text came back, so each
    // row that expects text has to fill it in.
    std::string TextStart = {};
    bool Failure = false;
};

} // namespace

TEST(StartArguments, OpenFilesAsTheButtonsWouldOrSayWhatIsWrong)
{
    // A bare {} in the third place leaves the optional empty and so expects text, while
    // TStartFiles{} expects a start with no names. With two names the second one's ending decides,
    // in either case of letters: "gift.PCF" becomes the difference file, "robot.obj" the figure
    // with Encode set. A single name is the difference file whatever its ending.
    const TCase cases[] = {
        { {}, false, TStartFiles{} },
        { { "gift.pcf" }, false, TStartFiles{ .DifferenceFile = "gift.pcf" } },
        { { "not a pcf.obj" }, false, TStartFiles{ .DifferenceFile = "not a pcf.obj" } },
        { { "seed.obj", "robot.obj" }, false,
            TStartFiles{ .Encode = true, .SeedFile = "seed.obj", .FigureFile = "robot.obj" } },
        { { "seed.obj", "gift.PCF" }, false,
            TStartFiles{ .SeedFile = "seed.obj", .DifferenceFile = "gift.PCF" } },
        { { "--", "--help", "-" }, false,
            TStartFiles{ .Encode = true, .SeedFile = "--help", .FigureFile = "-" } },
        { { "/?" }, false, TStartFiles{ .DifferenceFile = "/?" } },
        { { "--help" }, false, {}, "usage: kelpo [FILE.pcf | SEED.obj FIGURE.obj" },
        { { "gift.pcf", "-h" }, false, {}, "usage: kelpo " },
        { { "/?" }, true, {}, "usage: kelpo " },
        { { "--version" }, false, {}, "kelpo " KELPO_VERSION "\n" },
        { { "--verbose" }, false, {}, "kelpo: unknown option '--verbose'\nusage: kelpo ", true },
        { { "a.obj", "b.obj", "c.pcf" }, false, {}, "kelpo: too many files", true },
        { { "" }, false, {}, "kelpo: empty file name\n", true },
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& argument : c.Arguments)
            label += "'" + argument + "' ";
        SCOPED_TRACE(label + (c.WindowsSwitches ? "(Windows)" : ""));
        const form::TStartRequest request
            = form::ReadStartArguments(c.Arguments, c.WindowsSwitches);
        if (c.Files) {
            // get_if gives null for the other alternative, and the ASSERT then leaves the test
            // before the pointer is used, so later rows do not run.
            const auto* files = std::get_if<TStartFiles>(&request);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->Encode, c.Files->Encode);
            EXPECT_EQ(files->SeedFile, c.Files->SeedFile);
            EXPECT_EQ(files->FigureFile, c.Files->FigureFile);
            EXPECT_EQ(files->DifferenceFile, c.Files->DifferenceFile);
        } else {
            const auto* text = std::get_if<TStartText>(&request);
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->Text.starts_with(c.TextStart)) << text->Text;
            EXPECT_EQ(text->Failure, c.Failure);
        }
    }
}
