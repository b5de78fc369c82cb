// The file layer on the real file system: failure texts, read-only inputs, buffered reads and
// outputs that replace their target only when committed.
#include "platform/failure.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::string OpenFailureText(const std::string& path)
{
    try {
        platform::TInputFile::Open(path);
    } catch (const platform::TFailure& failure) {
        EXPECT_EQ(failure.Path(), path);
        return failure.what();
    }
    return "no failure";
}

std::string CreateFailureText(const std::string& path)
{
    try {
        platform::TOutputFile::Create(path);
    } catch (const platform::TFailure& failure) {
        EXPECT_EQ(failure.Path(), path);
        return failure.what();
    }
    return "no failure";
}

mode_t PermissionsOf(const std::string& path)
{
    struct stat status = {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

std::span<const unsigned char> Bytes(std::string_view text)
{
    return { reinterpret_cast<const unsigned char*>(text.data()), text.size() };
}

} // namespace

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
    ::chmod(path.c_str(), 0444);
    auto input = platform::TInputFile::Open(path);
    EXPECT_EQ(input.Size(), 8);
    std::vector<unsigned char> buffer(20);
    EXPECT_EQ(input.Read(buffer), 8);
    EXPECT_EQ(input.Read(buffer), 0);
}

TEST(File, UnreadableInputAndUnwritableFolderAreAccessDenied)
{
    TTempDir scratch;
    const std::string secret = scratch.Write("secret.obj", "v 1 2 3\n");
    ::chmod(secret.c_str(), 0000);
    std::filesystem::create_directory(scratch.Path("locked"));
    ::chmod(scratch.Path("locked").c_str(), 0555);

    EXPECT_EQ(FailureTextInChild([&] {
        BecomeUnprivileged();
        platform::TInputFile::Open(secret);
    }),
        "File access denied");
    EXPECT_EQ(FailureTextInChild([&] {
        BecomeUnprivileged();
        platform::TOutputFile::Create(scratch.Path("locked/out.pcf"));
    }),
        "File access denied");
}

TEST(File, ReadsOfEverySizeArriveWholeAndInOrder)
{
    TTempDir scratch;
    constexpr std::size_t chunk = platform::TransferChunkSize;
    std::string content(chunk * 3 + 123, '\0');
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
        for (int count; (count = input.Read(buffer)) > 0;) {
            readBack.append(buffer.begin(), buffer.begin() + count);
            if (readBack.size() < content.size()) {
                EXPECT_EQ(static_cast<std::size_t>(count), c.ReadSize) << "short before the end";
            }
        }
        EXPECT_EQ(readBack.size(), content.size());
        EXPECT_EQ(readBack, content);
    }
}

TEST(File, WritesOfEverySizeArriveWholeAndInOrder)
{
    TTempDir scratch;
    constexpr std::size_t chunk = platform::TransferChunkSize;
    struct TCase
    {
        const char* Label;
        std::size_t SingleBytesFirst;
        std::vector<std::size_t> WriteSizes;
    };
    // Writes below a chunk are gathered in it, writes of a chunk or more go to the file itself
    // behind whatever was gathered.
    const TCase cases[] = {
        { "a header, then blocks", 66, { 10000, 10000, 10000 } },
        { "a header, then a megabyte", 66, { 1000000 } },
        { "a chunk exactly", 0, { chunk } },
        { "small, large, small", 3, { 5, chunk + 1, 9, chunk - 1, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        std::size_t length = c.SingleBytesFirst;
        for (const std::size_t size : c.WriteSizes)
            length += size;
        std::string content(length, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i * 11 % 26);

        const std::string target = scratch.Path("out.pcf");
        auto output = platform::TOutputFile::Create(target);
        std::size_t written = 0;
        for (; written < c.SingleBytesFirst; ++written)
            output.WriteByte(static_cast<unsigned char>(content[written]));
        for (const std::size_t size : c.WriteSizes) {
            output.Write(Bytes(std::string_view(content).substr(written, size)));
            written += size;
        }
        output.Commit();
        EXPECT_EQ(TTempDir::Read(target), content);
    }
}

TEST(File, ReadByteAtEndIsReadBeyondEndOfFile)
{
    TTempDir scratch;
    auto input = platform::TInputFile::Open(scratch.Write("one.pcf", "P"));
    EXPECT_EQ(input.ReadByte(), 'P');
    try {
        input.ReadByte();
        FAIL() << "read past the end";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Read beyond end of file");
    }
}

TEST(File, SizeBeyondTheSignedThirtyTwoBitRangeIsRangeCheckError)
{
    TTempDir scratch;
    const std::string path = scratch.Path("huge.obj");
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(descriptor, 2147483648LL), 0) << "sparse files are not supported here";
    ::close(descriptor);

    auto input = platform::TInputFile::Open(path);
    try {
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
    std::filesystem::create_symlink("seed.obj", scratch.Path("soft.obj"));
    struct TCase
    {
        std::string First;
        std::string Second;
        bool Same;
    };
    // Only the file counts: other spellings and links of it are the same, an equal copy is not,
    // and a name with no file behind it is the same as nothing, not even as itself.
    const TCase cases[] = {
        { seed, seed, true },
        { seed, scratch.Path("./seed.obj"), true },
        { seed, scratch.Path("hard.obj"), true },
        { scratch.Path("soft.obj"), seed, true },
        { seed, twin, false },
        { seed, scratch.Path("absent.obj"), false },
        { scratch.Path("absent.obj"), scratch.Path("absent.obj"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First + " and " + c.Second);
        EXPECT_EQ(platform::SameExistingFile(c.First, c.Second), c.Same);
    }
}

TEST(File, OutputAppearsOnlyOnCommit)
{
    TTempDir scratch;
    const std::string target = scratch.Path("figure.pcf");
    {
        auto output = platform::TOutputFile::Create(target);
        output.Write(Bytes("partial"));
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
        output.Write(Bytes(std::string(platform::TransferChunkSize + 1, 'x')));
    }
    EXPECT_EQ(TTempDir::Read(target), "the user's file");
    EXPECT_EQ(scratch.Listing(), "figure.pcf ");
}

TEST(File, ReplacementKeepsPermissionsAndNewFileFollowsUmask)
{
    TTempDir scratch;
    const std::string existing = scratch.Write("existing.obj", "old");
    ::chmod(existing.c_str(), 0640);
    auto replacement = platform::TOutputFile::Create(existing);
    replacement.Write(Bytes("new"));
    replacement.Commit();
    EXPECT_EQ(TTempDir::Read(existing), "new");
    EXPECT_EQ(PermissionsOf(existing), 0640u);

    const mode_t previousMask = ::umask(022);
    auto fresh = platform::TOutputFile::Create(scratch.Path("fresh.obj"));
    ::umask(previousMask);
    fresh.Commit();
    EXPECT_EQ(PermissionsOf(scratch.Path("fresh.obj")), 0644u);
}

TEST(File, ReplacingThroughALinkKeepsTheLink)
{
    TTempDir scratch;
    const std::string figure = scratch.Write("figures/robot.obj", "old");
    const std::string link = scratch.Path("robot.obj");
    std::filesystem::create_symlink(figure, link);
    auto output = platform::TOutputFile::Create(link);
    output.Write(Bytes("new"));
    output.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TTempDir::Read(figure), "new");
}

TEST(File, InterruptRemovesTheUnfinishedOutput)
{
    TTempDir scratch;
    const std::string target = scratch.Write("figure.pcf", "the user's file");
    const std::string outcome = FailureTextInChild([&] {
        platform::RemoveUnfinishedOutputOnInterrupt();
        auto output = platform::TOutputFile::Create(target);
        output.Write(Bytes("partial"));
        ::raise(SIGTERM);
    });
    EXPECT_EQ(outcome, "") << "the child was to end by the signal, with its output begun";
    EXPECT_EQ(scratch.Listing(), "figure.pcf ");
    EXPECT_EQ(TTempDir::Read(target), "the user's file");
}

TEST(File, ReadOnlyTargetIsNotReplaced)
{
    TTempDir scratch;
    const std::string target = scratch.Write("kept.pcf", "kept");
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(FailureTextInChild([&] {
        BecomeUnprivileged();
        platform::TOutputFile::Create(target);
    }),
        "File access denied");
    EXPECT_EQ(TTempDir::Read(target), "kept");
}

TEST(File, ShortWriteIsDiskFull)
{
    TTempDir scratch;
    const std::string target = scratch.Path("full.pcf");
    struct TCase
    {
        const char* Label;
        std::size_t WriteSize;
    };
    // A chunk or more is written at once; less waits in the chunk for the commit.
    const TCase cases[] = {
        { "a chunk written at once", platform::TransferChunkSize },
        { "gathered bytes written at the commit", 5000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(FailureTextInChild([&] {
            LimitFileSize(1000);
            auto output = platform::TOutputFile::Create(target);
            output.Write(Bytes(std::string(c.WriteSize, 'x')));
            output.Commit();
        }),
            "Disk full");
        EXPECT_EQ(scratch.Listing(), "");
    }
}
