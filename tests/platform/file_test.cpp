// The file layer on the real file system, as every system's implementation behaves: failure
// texts, read-only inputs, buffered reads and outputs that replace their target only when
// committed.
#include "platform/failure.h"
#include "platform/file.h"
#include "support/file_failures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

TEST(File, OpenFailuresNameTheCondition)
{
    TTempDir scratch;
    const std::string plainFile = scratch.Write("plain.obj", "v 1 2 3\n");
    struct TCase
    {
        std::string Path;
        const char* OpenText;
        const char* CreateText;
    };
    // A missing file and a missing folder are told apart, though POSIX reports ENOENT for both:
    // the first is "File not found" and may be created, the second makes the name invalid for
    // reading and writing alike. The last case uses a plain file as a folder.
    const TCase cases[] = {
        { scratch.Path("absent.obj"), "File not found", "no failure" },
        { scratch.Path("no-such-folder/seed.obj"), "Invalid filename", "Invalid filename" },
        { plainFile + "/seed.obj", "Invalid filename", "Invalid filename" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(OpenFailureText(c.Path), c.OpenText);
        EXPECT_EQ(CreateFailureText(c.Path), c.CreateText);
    }
}

TEST(File, ReadOnlyInputOpensAndReads)
{
    TTempDir scratch;
    const std::string path = scratch.Write("seed.obj", "v 1 2 3\n");
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    // The file grants nobody write permission, so Open must ask for reading alone.
    auto input = platform::TInputFile::Open(path);
    EXPECT_EQ(input.Size(), 8);
    std::vector<unsigned char> buffer(20);
    // The buffer is larger than the file: Read delivers the eight bytes there are and reports
    // their count, then 0 at the end, without a failure.
    EXPECT_EQ(input.Read(buffer), 8);
    EXPECT_EQ(input.Read(buffer), 0);
}

TEST(File, ReadsOfEverySizeArriveWholeAndInOrder)
{
    TTempDir scratch;
    constexpr std::size_t chunk = platform::TransferChunkSize;
    // Three chunks and a remainder, so that the last read ends inside a chunk.
    std::string content(chunk * 3 + 123, '\0');
    // Steps through the alphabet by seven: a, h, o, v, c and so on, repeating after 26 bytes. A
    // block that is lost, doubled or shifted shows in the comparison unless the shift is a
    // multiple of 26.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i * 7 % 26);
    const std::string path = scratch.Write("big.obj", content);

    struct TCase
    {
        const char* Label;
        std::size_t SingleBytesFirst;
        std::size_t ReadSize;
    };
    // Reads below a chunk are served from it, reads of a chunk or more from the file itself,
    // after whatever single-byte reads left buffered.
    const TCase cases[] = {
        { "blocks", 0, 10000 },
        { "blocks after single bytes", 58, 10000 },
        { "a chunk at a time", 0, chunk },
        { "a chunk at a time after single bytes", 58, chunk },
        { "one more than a chunk after single bytes", 3, chunk + 1 },
        { "single bytes past the first chunk, then a megabyte", chunk + 5, 1000000 },
        { "all at once", 0, content.size() + 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        auto input = platform::TInputFile::Open(path);
        std::string readBack;
        for (std::size_t i = 0; i < c.SingleBytesFirst; ++i)
            readBack += static_cast<char>(input.ReadByte());
        std::vector<unsigned char> buffer(c.ReadSize);
        // Ends at the 0 that Read returns at the end of the file.
        for (int count; (count = input.Read(buffer)) > 0;) {
            readBack.append(buffer.begin(), buffer.begin() + count);
            // Only the read that reaches the end may be short. After 58 single bytes, reads of a
            // chunk give three full ones and then 65 bytes, 123 less 58.
            if (readBack.size() < content.size()) {
                EXPECT_EQ(static_cast<std::size_t>(count), c.ReadSize) << "short before the end";
            }
        }
        EXPECT_EQ(readBack.size(), content.size());
        EXPECT_EQ(readBack, content);
    }
}

TEST(File, ReadByteAtEndIsReadBeyondEndOfFile)
{
    TTempDir scratch;
    auto input = platform::TInputFile::Open(scratch.Write("one.pcf", "P"));
    EXPECT_EQ(input.ReadByte(), 'P');
    try {
        // Unlike Read, which reports the end as 0, ReadByte has no value left for it and throws.
        // Without the exception FAIL is reached.
        input.ReadByte();
        FAIL() << "read past the end";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Read beyond end of file");
    }
}

TEST(File, SizeBeyondTheSignedThirtyTwoBitRangeIsRangeCheckError)
{
    TTempDir scratch;
    const std::string path = scratch.Write("huge.obj", "");
    // One byte more than a signed 32-bit number can hold. The file is extended without writing its
    // content, which takes hardly any disk space where sparse files are supported.
    std::filesystem::resize_file(path, 2147483648LL);

    auto input = platform::TInputFile::Open(path);
    try {
        // Opening such a file succeeds; the failure comes when its size is asked for.
        input.Size();
        FAIL() << "a size beyond 2147483647 bytes was accepted";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Range check error");
    }
}

TEST(File, SameExistingFileFollowsTheFileNotTheName)
{
    TTempDir scratch;
    const std::string seed = scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string twin = scratch.Write("twin.obj", "v 1 2 3\n");
    std::filesystem::create_hard_link(seed, scratch.Path("hard.obj"));
    struct TCase
    {
        std::string First;
        std::string Second;
        bool Same;
    };
    // Only the file counts: other spellings and hard links of it are the same, an equal copy is
    // not, and a name with no file behind it is the same as nothing, not even as itself.
    const TCase cases[] = {
        { seed, seed, true },
        { seed, scratch.Path("./seed.obj"), true },
        { seed, scratch.Path("hard.obj"), true },
        { seed, twin, false },
        { seed, scratch.Path("absent.obj"), false },
        { scratch.Path("absent.obj"), scratch.Path("absent.obj"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First + " and " + c.Second);
        EXPECT_EQ(platform::SameExistingFile(c.First, c.Second), c.Same);
    }
}

TEST(File, InputIsReadAsLongAsItWasWhenOpened)
{
    TTempDir scratch;
    const std::string content(platform::TransferChunkSize * 3, 'x');
    const std::string path = scratch.Write("figure.obj", content);
    // Larger than the file with its addition, so a read that went past the length noted at opening
    // would bring the appended text along.
    std::vector<unsigned char> buffer(platform::TransferChunkSize * 4);

    auto grown = platform::TInputFile::Open(path);
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next call.
    std::ofstream(path, std::ios::app) << "appended meanwhile";
    EXPECT_EQ(grown.Size(), static_cast<int>(content.size()));
    EXPECT_EQ(grown.Read(buffer), static_cast<int>(content.size()));
    EXPECT_EQ(grown.Read(buffer), 0);

    auto shrunk = platform::TInputFile::Open(path);
    std::vector<unsigned char> firstChunk(platform::TransferChunkSize);
    EXPECT_EQ(shrunk.Read(firstChunk), platform::TransferChunkSize);
    // Cuts the file below the position already reached. The system now reports an end, but the
    // length noted at opening still promises more than two chunks, so Read must fail and not
    // return 0.
    std::filesystem::resize_file(path, 1000);
    try {
        shrunk.Read(buffer);
        FAIL() << "a file that shrank while it was read was taken as ended";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Read beyond end of file");
    }
}

TEST(File, KeptTargetIsNotReplacedByTheCommit)
{
    struct TCase
    {
        const char* Label;
        platform::TExistingTarget Existing;
        const char* Outcome;
        const char* TargetAfter;
    };
    // The target appears while the output is being written, as from a second run.
    const TCase cases[] = {
        { "keep", platform::TExistingTarget::Keep, "File already exists", "the other run's" },
        { "replace", platform::TExistingTarget::Replace, "no failure", "this run's" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        const std::string target = scratch.Path("figure.pcf");
        // The name is still free here, so Create succeeds in both cases, and the difference is
        // made by the commit alone.
        auto output = platform::TOutputFile::Create(target, c.Existing);
        output.Write(Bytes("this run's"));
        scratch.Write("figure.pcf", "the other run's");
        std::string outcome = "no failure";
        try {
            output.Commit();
        } catch (const platform::TFailure& failure) {
            outcome = failure.what();
            // The failure carries the target as the caller gave it, not the name of a temporary
            // file.
            EXPECT_EQ(failure.Path(), target);
        }
        EXPECT_EQ(outcome, c.Outcome);
        EXPECT_EQ(TTempDir::Read(target), c.TargetAfter);
        EXPECT_EQ(scratch.Listing(), "figure.pcf ");
    }
}

TEST(File, OutputAppearsOnlyOnCommit)
{
    TTempDir scratch;
    const std::string target = scratch.Path("figure.pcf");
    {
        // Leaves its scope without Commit, so the destructor has to discard what was written.
        auto output = platform::TOutputFile::Create(target);
        output.Write(Bytes("partial"));
        // Looked at while the output is still open: the target's name must not show a partly
        // written file.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_EQ(scratch.Listing(), "") << "an abandoned output left a file";

    auto output = platform::TOutputFile::Create(target);
    output.Write(Bytes("complete"));
    output.Commit();
    EXPECT_EQ(TTempDir::Read(target), "complete");
    EXPECT_EQ(scratch.Listing(), "figure.pcf ");
}

TEST(File, AbandonedReplacementLeavesTargetUnchanged)
{
    TTempDir scratch;
    const std::string target = scratch.Write("figure.pcf", "the user's file");
    {
        auto output = platform::TOutputFile::Create(target);
        // One byte more than a chunk, so data has left the buffer before the output is abandoned,
        // and the old content survives although writing had begun.
        output.Write(Bytes(std::string(platform::TransferChunkSize + 1, 'x')));
    }
    EXPECT_EQ(TTempDir::Read(target), "the user's file");
    EXPECT_EQ(scratch.Listing(), "figure.pcf ");
}
