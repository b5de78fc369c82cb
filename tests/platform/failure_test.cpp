// The failure texts of system codes and the error box's full-stop rule.
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(Failure, ErrorBoxAppendsFullStopOnlyAfterCharactersAboveIt)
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
        // The last character alone decides, as a byte: 0xE9 lies above 0x2E and gets a full stop,
        // although it is negative where char is signed, while the ')' of "(block 3)" is 0x29 and
        // gets none. An empty text has no last character and stays empty.
        EXPECT_EQ(platform::ErrorBoxText(c.Text), c.Shown);
    }
}

TEST(Failure, SystemCodesMapByCondition)
{
    struct TCase
    {
        int Code;
        const char* Text;
    };
    // Codes of one condition share a text. The "I/O error" texts spell out the number, so they
    // hold where ENOSPC is 28, EIO is 5 and EFBIG is 27, as on Linux.
    const TCase cases[] = {
        { EMFILE, "Too many open files" },
        { ENFILE, "Too many open files" },
        { EACCES, "File access denied" },
        { EPERM, "File access denied" },
        { EROFS, "File access denied" },
        { EISDIR, "File access denied" },
        { ENAMETOOLONG, "Invalid filename" },
        { ELOOP, "Invalid filename" },
        { ENOSPC, "I/O error 28" },
        { EIO, "I/O error 5" },
        { EFBIG, "I/O error 27" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(platform::SystemFailureText(c.Code), c.Text);
    }
}
