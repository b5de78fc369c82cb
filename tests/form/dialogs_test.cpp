// The error box's full-stop rule.
#include "form/dialogs.h"

#include <gtest/gtest.h>

TEST(ErrorBox, AppendsFullStopOnlyAfterCharactersAboveIt)
{
    struct TCase
    {
        const char* Text;
        const char* Shown;
    };
    // '.' is 0x2E: letters, digits and '/' (0x2F) lie above it, ')' and '!' below.
    const TCase cases[] = {
        { "File not found", "File not found." },
        { "I/O error 28", "I/O error 28." },
        { "Disk full.", "Disk full." },
        { "Range check error (block 3)", "Range check error (block 3)" },
        { "Stop!", "Stop!" },
        { "a/", "a/." },
        { "", "" },
        { "caf\xE9", "caf\xE9." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(form::ErrorBoxText(c.Text), c.Shown);
    }
}
