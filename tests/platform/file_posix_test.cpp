// The file layer on POSIX systems: errno texts, permission bits, symbolic links, signals and
// file-size limits.
#include "platform/failure.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

namespace {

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

TEST(File, SystemCodesMapByCondition)
{
    struct TCase
    {
        int Code;
        const char* Text;
    };
    const TCase cases[] = {
        { EMFILE, "Too many open files" },
        { ENFILE, "Too many open files" },
        { EACCES, "File access denied" },
        { EPERM, "File access denied" },
        { EROFS, "File access denied" },
        { ENOSPC, "I/O error 28" },
        { EIO, "I/O error 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(platform::SystemFailureText(c.Code), c.Text);
    }
}

TEST(File, SameExistingFileFollowsSymbolicLinks)
{
    TTempDir scratch;
    const std::string seed = scratch.Write("seed.obj", "v 1 2 3\n");
    std::filesystem::create_symlink("seed.obj", scratch.Path("soft.obj"));
    EXPECT_TRUE(platform::SameExistingFile(scratch.Path("soft.obj"), seed));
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
    EXPECT_EQ(FailureTextInChild([&] {
        LimitFileSize(1000);
        auto output = platform::TOutputFile::Create(target);
        output.Write(Bytes(std::string(platform::TransferChunkSize, 'x')));
        output.Commit();
    }),
        "Disk full");
    EXPECT_EQ(scratch.Listing(), "");
}
