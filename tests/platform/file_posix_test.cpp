// The file layer on POSIX systems: errno texts, permission bits, symbolic links, signals and
// file-size limits.
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_testing.h"
#include "support/child_process.h"
#include "support/file_failures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <climits>
#include <csignal>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Turns the refusal into a text, with "no failure" when the target is accepted, so that a table of
// cases can compare one string either way. Exceptions of other types pass through and fail the
// test.
std::string CheckFailureText(const std::string& path)
{
    try {
        platform::CheckOutputTarget(path, platform::TExistingTarget::Replace);
    } catch (const platform::TFailure& failure) {
        return failure.what();
    }
    return "no failure";
}

// What a folder holds, kind and content, to show that a refusal or a kill changed nothing.
std::string Inventory(const TTempDir& scratch)
{
    std::string inventory;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path(""))) {
        inventory += entry.path().filename().string();
        // The status of the entry itself, without following a link: a link that leads nowhere or
        // to itself can still be listed, and a link replaced by a file shows as a difference.
        const auto status = entry.symlink_status();
        if (std::filesystem::is_symlink(status))
            inventory += " -> " + std::filesystem::read_symlink(entry.path()).string();
        else if (std::filesystem::is_regular_file(status))
            inventory += " = " + TTempDir::Read(entry.path().string());
        else
            inventory += " (" + std::to_string(static_cast<int>(status.type())) + ")";
        inventory += "\n";
    }
    return inventory;
}

// ASSERT_EQ leaves its function by a return, which a constructor does not allow, so TOddNodes
// makes its socket through this helper. Binding creates the node in the file system, and the node
// stays after the descriptor is closed.
void MakeSocket(const std::string& path)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    ::close(listener);
}

// A folder of nodes that are no regular file, and names that lead nowhere.
struct TOddNodes
{
    // Must stay the first member: members are initialised in the order of declaration, and the
    // paths below are all built from it. It is also destroyed last.
    TTempDir Scratch;
    std::string Fifo = Scratch.Path("fifo");
    std::string Socket = Scratch.Path("socket");
    std::string Folder = Scratch.Path("folder.obj");
    std::string Device = Scratch.Path("null");
    std::string Dangling = Scratch.Path("dangling.obj");
    std::string Loop = Scratch.Path("loop.obj");
    // 304 characters, beyond the 255 bytes that Linux file systems commonly allow for one name.
    // Nothing is created under it.
    std::string TooLong = Scratch.Path(std::string(300, 'n') + ".obj");

    TOddNodes()
    {
        ::mkfifo(Fifo.c_str(), 0644);
        MakeSocket(Scratch.Path("socket"));
        std::filesystem::create_directory(Folder);
        // Only root may make a device node; others use the system's own.
        if (::mknod(Device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            Device = "/dev/null";
        // Both link texts are relative and so resolved in the scratch folder. No absent.obj is
        // made there, so the first link dangles; the second names itself, and following it ends in
        // ELOOP.
        std::filesystem::create_symlink("absent.obj", Dangling);
        std::filesystem::create_symlink("loop.obj", Loop);
    }
};

// Keeps the permission bits together with set-user, set-group and sticky, and drops the file type.
// Links are followed, which UnfinishedOutputMode relies on to reach an open file through its /proc
// entry.
mode_t PermissionsOf(const std::string& path)
{
    // Zeroed so that a failed stat yields 0 and not leftover stack bytes.
    struct stat status = {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

} // namespace

TEST(File, SystemCodesMapByCondition)
{
    struct TCase
    {
        int Code;
        const char* Text;
    };
    // The same pairs stand in the Failure suite's test of this name; a change of the mapping has
    // to be made in both tables.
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

    // Root is not held back by permission bits, so the rights are given up before the file is
    // opened. That happens in a child process, because the test itself still needs its rights for
    // the next case and for clearing the scratch folder.
    EXPECT_EQ(FailureTextInChild([&] {
        BecomeUnprivileged();
        platform::TInputFile::Open(secret);
    }),
        "File access denied");
    // Mode 0555 lets the folder be entered and listed but takes no new entry, so the refusal comes
    // from the folder and not from an existing target.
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
    // The target exists with mode 0640, so the committed file has to take its mode from there and
    // not from the umask.
    auto replacement = platform::TOutputFile::Create(existing);
    replacement.Write(Bytes("new"));
    replacement.Commit();
    EXPECT_EQ(TTempDir::Read(existing), "new");
    EXPECT_EQ(PermissionsOf(existing), 0640u);

    // The mask is in force during Create and put back before Commit. The expected mode is 0666
    // without the bits of 022, which is 0644, and it has to follow the mask as it was at creation.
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
    // A rename onto the link's own path would put a regular file in the link's place and leave
    // robot.obj in figures with its old content. The commit has to resolve the link and replace
    // the file behind it.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TTempDir::Read(figure), "new");
}

TEST(File, ReadOnlyTargetIsNotReplaced)
{
    TTempDir scratch;
    const std::string target = scratch.Write("kept.pcf", "kept");
    ::chmod(target.c_str(), 0444);
    // On POSIX a rename asks for write permission on the folder, not on the file it replaces. Mode
    // 0444 would therefore not stop the commit by itself; the file layer has to look at the
    // target's own permission and refuse.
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
        // The limit is set in a child so that it does not bind the test process. Both sizes cross
        // 1000 bytes, and a write that crosses the limit is cut short there instead of being
        // refused: the system reports fewer bytes than asked and no error code, which the file
        // layer has to take as a full disk.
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

TEST(File, OutputTargetsThatAreNoFileAreRefusedAndLeftAsTheyAre)
{
    TOddNodes nodes;
    struct TCase
    {
        std::string Path;
        const char* Text;
    };
    // A dangling link is an invalid name for an output, while the test of inputs below expects
    // "File not found" for it. The path below the loop fails in its folder part, before the last
    // name is looked at.
    const TCase cases[] = {
        { nodes.Fifo, "File access denied" },
        { nodes.Socket, "File access denied" },
        { nodes.Folder, "File access denied" },
        { nodes.Device, "File access denied" },
        { "/dev/null", "File access denied" },
        { nodes.Dangling, "Invalid filename" },
        { nodes.Loop, "Invalid filename" },
        { nodes.Loop + "/figure.pcf", "Invalid filename" },
        { nodes.TooLong, "Invalid filename" },
    };
    const std::string before = Inventory(nodes.Scratch);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // The check made ahead of time and the creation itself must refuse with the same text, so
        // that a program gets one answer whichever of them it reaches first.
        EXPECT_EQ(CheckFailureText(c.Path), c.Text);
        EXPECT_EQ(CreateFailureText(c.Path), c.Text);
    }
    // Covers kinds and link texts as well as names, so a fifo replaced by a file or a target
    // created behind the dangling link would show.
    EXPECT_EQ(Inventory(nodes.Scratch), before);
}

TEST(File, InputsThatAreNoRegularFileAreRefusedAtOnce)
{
    TOddNodes nodes;
    // The test holds the write end open until the loop is over. A read from this pipe would
    // therefore wait for data and not see an end, so the refusal has to come from the kind of
    // file, before anything is read.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    struct TCase
    {
        std::string Path;
        const char* Text;
    };
    // Opening the pipes must not wait for a writer: the test would hang.
    const TCase cases[] = {
        { nodes.Fifo, "File access denied" },
        { "/proc/self/fd/" + std::to_string(pipe[0]), "File access denied" },
        { nodes.Device, "File access denied" },
        { "/dev/zero", "File access denied" },
        { nodes.Folder, "File access denied" },
        { nodes.Socket, "File access denied" },
        { nodes.Dangling, "File not found" },
        { nodes.Loop, "Invalid filename" },
        { nodes.TooLong, "Invalid filename" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(OpenFailureText(c.Path), c.Text);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(File, OutputsKeepAFileThatAppearedMeanwhileUnlessAllowedToReplaceIt)
{
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "named temporary file" : "file without a name");
        TTempDir scratch;
        const std::string target = scratch.Path("figure.pcf");
        // Each attempt runs in a child of its own, so the switch to named temporary files ends
        // with that process and does not reach the next round.
        const std::string outcome = FailureTextInChild([&] {
            if (named)
                platform::testing::UseNamedTemporaryFiles();
            auto kept = platform::TOutputFile::Create(target, platform::TExistingTarget::Keep);
            kept.Write(Bytes("ours"));
            // The file appears after Create has found the name free, so a check made there cannot
            // notice it. The commit has to refuse in the very step that puts the output in place.
            scratch.Write("figure.pcf", "another run's");
            kept.Commit();
        });
        EXPECT_EQ(outcome, "File already exists");
        EXPECT_EQ(scratch.Listing(), "figure.pcf ");
        EXPECT_EQ(TTempDir::Read(target), "another run's");
        // By now the target is there from the start, and Create itself refuses, without waiting
        // for a commit.
        EXPECT_EQ(
            CreateFailureText(target, platform::TExistingTarget::Keep), "File already exists");

        EXPECT_EQ(FailureTextInChild([&] {
            if (named)
                platform::testing::UseNamedTemporaryFiles();
            auto replacing = platform::TOutputFile::Create(scratch.Path("new.pcf"));
            replacing.Write(Bytes("ours"));
            scratch.Write("new.pcf", "another run's");
            replacing.Commit();
        }),
            "no failure");
        EXPECT_EQ(TTempDir::Read(scratch.Path("new.pcf")), "ours");
        // The order in which a folder lists its two entries is not fixed, so the lengths are
        // compared: 11 and 8 characters with their spaces, 19 in all. A leftover temporary file
        // would make the listing longer.
        EXPECT_EQ(scratch.Listing().size(), std::string("figure.pcf new.pcf ").size());
    }
}

TEST(File, NamedTemporaryFileFitsWhereverTheTargetFits)
{
    TTempDir scratch;
    // A folder path so long that only a name of a few characters still fits beside it.
    std::string folder = scratch.Path("");
    // With a PATH_MAX of 4096, each round adds 201 characters until the path has at least 3836, so
    // it stops at 4036 at most when the scratch path starts below that. The last name then gets
    // between 52 and 252 letters, within the 255 allowed, and the folder path ends at 4089
    // characters.
    while (folder.size() < PATH_MAX - 260)
        folder += "/" + std::string(200, 'd');
    folder += "/" + std::string(PATH_MAX - 8 - folder.size(), 'e');
    std::filesystem::create_directories(folder);
    // The target has 4093 characters, and a path may have 4095 beside its final zero. That leaves
    // five for a name in this folder, so one such as .kelpo-0000000000000000.tmp with its 27 would
    // not fit, and a shorter one has to be found.
    const std::string target = folder + "/a.o";
    ASSERT_LT(target.size(), static_cast<std::size_t>(PATH_MAX));

    EXPECT_EQ(FailureTextInChild([&] {
        platform::testing::UseNamedTemporaryFiles();
        auto output = platform::TOutputFile::Create(target);
        output.Write(Bytes("figure"));
        output.Commit();
    }),
        "no failure");
    EXPECT_EQ(TTempDir::Read(target), "figure");
}

TEST(File, KilledOrInterruptedWriterLeavesTheFolderAsItWas)
{
    struct TCase
    {
        int Signal;
        bool Named;
    };
    // A file without a name vanishes even when the process is killed; a named one is removed by
    // the handler of every signal that ends the process.
    const TCase cases[] = {
        { SIGKILL, false },
        { SIGTERM, false },
        { SIGINT, true },
        { SIGTERM, true },
        { SIGHUP, true },
        { SIGQUIT, true },
        { SIGUSR1, true },
        { SIGUSR2, true },
        { SIGALRM, true },
        { SIGXCPU, true },
        { SIGPIPE, true },
        { SIGABRT, true },
        { SIGRTMIN, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Signal) + (c.Named ? " named" : ""));
        TTempDir scratch;
        const std::string target = scratch.Write("figure.pcf", "the user's file");
        scratch.Write("seed.obj", "v 1 2 3\n");
        const std::string before = Inventory(scratch);
        // The child reports a text when its function returns or fails; ended by the signal, it
        // reports nothing, and the outcome is empty. Any other text means that the signal did not
        // end it or that the output could not be begun.
        const std::string outcome = FailureTextInChild([&] {
            // Has to come before RemoveUnfinishedOutputOnInterrupt: setting the signal's action
            // afterwards would replace the handler that the named cases depend on.
            DefaultSignal(c.Signal);
            if (c.Named)
                platform::testing::UseNamedTemporaryFiles();
            platform::RemoveUnfinishedOutputOnInterrupt();
            auto output = platform::TOutputFile::Create(target);
            // More than a chunk, so bytes have gone to the file itself when the signal comes and
            // the test does not pass merely because everything was still in memory.
            output.Write(Bytes(std::string(platform::TransferChunkSize + 10, 'x')));
            ::raise(c.Signal);
        });
        EXPECT_EQ(outcome, "") << "the child was to end by the signal, with its output begun";
        EXPECT_EQ(Inventory(scratch), before);
    }
}

// A signal that comes while the output is put in place: the output is committed either way, and
// the process ends right after, or only once it begins its next output (so that kelpo-cli can
// report the finished one). The signal is held from before the commit and let through after it,
// which is how it meets a commit that the system holds it over.
TEST(File, SignalDuringTheCommitEndsTheProcessAsTheProgramChose)
{
    using platform::TInterruptDuringCommit;
    // GoesOn tells whether the child is still running after the signal has been let through, which
    // the went-on file records.
    const struct
    {
        TInterruptDuringCommit DuringCommit;
        bool GoesOn;
    } cases[] = {
        { TInterruptDuringCommit::EndsAtNextOutput, true },
        { TInterruptDuringCommit::EndsOnceCommitted, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.GoesOn ? "ends at the next output" : "ends once committed");
        TTempDir scratch;
        const std::string outcome = FailureTextInChild([&] {
            DefaultSignal(SIGTERM);
            platform::RemoveUnfinishedOutputOnInterrupt(c.DuringCommit);
            auto output = platform::TOutputFile::Create(scratch.Path("figure.pcf"));
            output.Write(Bytes("new"));
            // While SIGTERM is blocked, raise merely leaves it pending. Unblocking delivers it
            // before sigprocmask returns, so the handler runs at a known point after the commit
            // and the test does not depend on timing.
            sigset_t terminate;
            sigemptyset(&terminate);
            sigaddset(&terminate, SIGTERM);
            ::sigprocmask(SIG_BLOCK, &terminate, nullptr);
            ::raise(SIGTERM);
            output.Commit();
            ::sigprocmask(SIG_UNBLOCK, &terminate, nullptr);
            // Reached with EndsAtNextOutput, where the signal has been noted but the process goes
            // on. The next Create is then where it ends, so second.pcf must not exist in either
            // case.
            scratch.Write("went-on", "");
            platform::TOutputFile::Create(scratch.Path("second.pcf"));
        });
        EXPECT_EQ(outcome, "") << "the child was to end by the signal";
        EXPECT_EQ(TTempDir::Read(scratch.Path("figure.pcf")), "new");
        EXPECT_EQ(std::filesystem::exists(scratch.Path("went-on")), c.GoesOn);
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("second.pcf")));
    }
}

TEST(File, WritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
    TTempDir scratch;
    const std::string outcome = FailureTextInChild([&] {
        // Writing at the limit raises SIGXFSZ, whose default action ends the process. The expected
        // text shows that after this call the write comes back with an error code instead.
        platform::RemoveUnfinishedOutputOnInterrupt();
        const rlimit limit{ platform::TransferChunkSize, platform::TransferChunkSize };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto output = platform::TOutputFile::Create(scratch.Path("figure.pcf"));
        // Up to the limit exactly, then one byte past it.
        output.Write(Bytes(std::string(platform::TransferChunkSize, 'x')));
        // The first write fills the file to the limit exactly and succeeds. This byte waits in the
        // chunk until the commit, and its write then begins at the limit: no byte fits, so the
        // system answers EFBIG, number 27. A write that merely crosses the limit is cut short
        // instead and reads as "Disk full".
        output.WriteByte('x');
        output.Commit();
    });
    EXPECT_EQ(outcome, "I/O error 27");
    EXPECT_EQ(scratch.Listing(), "");
}

namespace {

// The mode of the output being written, found through the process's own view of its
// descriptors: the one whose file lies in the folder, named or not.
mode_t UnfinishedOutputMode(const std::string& folder)
{
    // The entries of /proc/self/fd show resolved paths, so the folder's path has to be resolved
    // too, or a scratch folder reached through a link would not match. The closing slash leaves
    // out neighbours whose names begin alike, and a descriptor of the folder itself.
    const std::string prefix = std::filesystem::canonical(folder).string() + "/";
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // Descriptors may go away while they are listed. With an error code such an entry is
        // passed over instead of throwing.
        std::error_code gone;
        const std::string file = std::filesystem::read_symlink(entry.path(), gone).string();
        // For a file without a name Linux shows a made-up name in its folder, marked as deleted,
        // so the prefix still matches. The mode is read through the descriptor's entry, because
        // that shown path leads to nothing.
        if (!gone && file.starts_with(prefix))
            return PermissionsOf(entry.path().string());
    }
    // Differs from the expected 0600, so an output that was not found fails the caller's check and
    // is not mistaken for a private one.
    return 07777;
}

std::string ExtendedAttribute(const std::string& path, const char* name)
{
    // The value comes without a closing zero, hence the string is built from its size. One longer
    // than 256 bytes makes the call fail and reads as "none", like a missing attribute.
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "none" : std::string(value, static_cast<std::size_t>(size));
}

} // namespace

TEST(File, ReplacementIsTheOwnersAloneWhileWrittenThenTakesOverModeGroupAndAttributes)
{
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "named temporary file" : "file without a name");
        TTempDir scratch;
        const std::string target = scratch.Write("figure.pcf", "old");
        ::chmod(target.c_str(), 0664);
        // Some file systems refuse user attributes. The result is remembered so that the check at
        // the end is made only where there was an attribute to take over. The four bytes are
        // "kept" without its closing zero.
        const bool attributes = ::setxattr(target.c_str(), "user.note", "kept", 4, 0) == 0;
        // A group other than the process's own: root may give it, and so the test can tell.
        const gid_t group = ::getegid() == 0 ? 100 : ::getegid();
        [[maybe_unused]] const int given = ::chown(target.c_str(), -1, group);

        EXPECT_EQ(FailureTextInChild([&] {
            if (named)
                platform::testing::UseNamedTemporaryFiles();
            ::umask(0);
            // With the umask cleared nothing but the file layer's own choice keeps others out.
            // Under a mask of 077 even a file created with 0666 would look private.
            auto output = platform::TOutputFile::Create(target);
            output.Write(Bytes("new"));
            // Thrown as a TFailure so that it reaches the test as the child's outcome, which then
            // differs from "no failure".
            if (UnfinishedOutputMode(scratch.Path("")) != 0600)
                throw platform::TFailure("readable by others while written");
            output.Commit();
        }),
            "no failure");
        EXPECT_EQ(TTempDir::Read(target), "new");
        EXPECT_EQ(PermissionsOf(target), 0664u);
        struct stat status = {};
        ::stat(target.c_str(), &status);
        EXPECT_EQ(status.st_gid, group);
        if (attributes) {
            EXPECT_EQ(ExtendedAttribute(target, "user.note"), "kept");
        }
        EXPECT_EQ(scratch.Listing(), "figure.pcf ");
    }
}

TEST(File, TemporaryNameIsAlwaysFoundAndNeverTheTargetsOwn)
{
    TTempDir scratch;
    // Every name of one character a shorter temporary name could take, the target among them.
    for (const char name : std::string("0123456789abcdef"))
        scratch.Write(std::string(1, name), "the user's file");
    const std::string before = Inventory(scratch);
    std::string seenDuringTheWrite;
    // The first two targets exist already and look like shortened temporary names. The third has
    // the full form of a temporary name and does not exist yet, so the writer must not take it for
    // its own.
    for (const char* target : { "a", "7", ".kelpo-0000000000000000.tmp" }) {
        SCOPED_TRACE(target);
        EXPECT_EQ(FailureTextInChild([&] {
            platform::testing::UseNamedTemporaryFiles();
            auto output = platform::TOutputFile::Create(scratch.Path(target));
            output.Write(Bytes("figure"));
            const std::string listing = scratch.Listing();
            // The listing separates names by spaces, so the temporary name stands either at its
            // beginning or after a space. The third target is not there before the commit and
            // cannot be mistaken for it.
            if (listing.find(" .kelpo-") == std::string::npos && !listing.starts_with(".kelpo-"))
                throw platform::TFailure("no recognisable temporary name in: " + listing);
            output.Commit();
        }),
            "no failure");
        EXPECT_EQ(TTempDir::Read(scratch.Path(target)), "figure");
        // Puts the folder back as it was for the next round and the closing comparison: the
        // one-character files get their old content again, while the third target was not there
        // before and is simply removed.
        std::filesystem::remove(scratch.Path(target));
        if (std::string(target).size() == 1)
            scratch.Write(target, "the user's file");
    }
    EXPECT_EQ(Inventory(scratch), before);
}

TEST(File, OutputGoesWhereItsFolderWentAndLeavesNothingThereWhenInterrupted)
{
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "named temporary file" : "file without a name");
        TTempDir scratch;
        scratch.Write("figures/seed.obj", "v 1 2 3\n");
        EXPECT_EQ(FailureTextInChild([&] {
            if (named)
                platform::testing::UseNamedTemporaryFiles();
            auto output = platform::TOutputFile::Create(scratch.Path("figures/figure.pcf"));
            output.Write(Bytes("figure"));
            // From here on the path given to Create leads nowhere. The commit can succeed only if
            // the output holds on to the folder itself and not to its name.
            std::filesystem::rename(scratch.Path("figures"), scratch.Path("moved"));
            output.Commit();
        }),
            "no failure");
        EXPECT_EQ(TTempDir::Read(scratch.Path("moved/figure.pcf")), "figure");

        const std::string outcome = FailureTextInChild([&] {
            DefaultSignal(SIGTERM);
            if (named)
                platform::testing::UseNamedTemporaryFiles();
            platform::RemoveUnfinishedOutputOnInterrupt();
            auto output = platform::TOutputFile::Create(scratch.Path("moved/new.pcf"));
            output.Write(Bytes("figure"));
            // The same for the clean-up: a handler that removed the temporary file by its first
            // path would miss it, and it would stay behind in the renamed folder.
            std::filesystem::rename(scratch.Path("moved"), scratch.Path("again"));
            ::raise(SIGTERM);
        });
        EXPECT_EQ(outcome, "") << "the child was to end by the signal, with its output begun";
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("again")))
            names += entry.path().filename().string() + " ";
        // Either order is accepted, since a folder lists its entries in no fixed order. The
        // figure.pcf here comes from the commit above.
        EXPECT_TRUE(names == "seed.obj figure.pcf " || names == "figure.pcf seed.obj ") << names;
    }
}

namespace {

// Writes the text in one write, as the kernel's files of a namespace take it.
bool WriteWhole(const char* path, const std::string& text)
{
    const int file = ::open(path, O_WRONLY | O_CLOEXEC);
    // The kernel takes a uid_map or gid_map in a single write, so a short count is a failure and
    // must not be followed by a second write for the rest.
    const bool written
        = file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (file >= 0)
        ::close(file);
    return written;
}

// Hides /proc from this process, in a mount namespace of its own; the reason when it cannot.
// Root makes one directly. Any other user makes it inside a user namespace of its own, its
// user and group mapped to themselves: the rights it has there are over its own namespaces,
// never the one that links a file by its descriptor. Only the /proc mount is made private,
// not /: in a chroot / is no mount point of its own.
std::string HideProc()
{
    // Read before unshare: inside a new user namespace the ids show as the overflow ids until they
    // are mapped, and the maps below would then name the wrong user and group.
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (user != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace of its own: ") + std::strerror(errno);
        // One line of a map: the first id inside, the first id outside and how many follow. User
        // 1000 gives "1000 1000 1".
        const auto itself
            = [](unsigned id) { return std::to_string(id) + " " + std::to_string(id) + " 1"; };
        // The order matters: without privileges the kernel accepts a gid_map only after setgroups
        // has been denied. The first write that fails ends the chain, so errno is read right after
        // it.
        if (!WriteWhole("/proc/self/setgroups", "deny")
            || !WriteWhole("/proc/self/uid_map", itself(user))
            || !WriteWhole("/proc/self/gid_map", itself(group)))
            return std::string("its user namespace cannot be mapped: ") + std::strerror(errno);
    } else if (::unshare(CLONE_NEWNS) != 0)
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    // Where /proc is not mounted, there is nothing to hide and no mount to cover.
    if (::access("/proc/self/fd", F_OK) != 0)
        return "";
    // Made private first, or the cover could spread to the mount namespace this one was copied
    // from and hide /proc from other processes. The empty tmpfs then lies over it, so
    // /proc/self/fd is gone.
    if (::mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return std::string("/proc cannot be covered: ") + std::strerror(errno);
    return "";
}

// Marks an outcome as a limit of the machine, so the test can tell it from a failure of the file
// layer and be skipped.
constexpr std::string_view CannotHideProc = "cannot hide /proc: ";

} // namespace

TEST(File, OutputIsMadeWithoutTheRightToLinkByDescriptorAndWithoutProc)
{
    TTempDir scratch;
    std::filesystem::create_directory(scratch.Path("shared"));
    ::chmod(scratch.Path("shared").c_str(), 0777);
    const std::string target = scratch.Path("shared/figure.pcf");
    const std::string outcome = FailureTextInChild([&] {
        // Comes before the rights are given up, because mounting needs them. It runs in the child,
        // since the namespaces hold for the whole process and the test still needs its own /proc.
        if (const std::string failure = HideProc(); !failure.empty())
            throw platform::TFailure(std::string(CannotHideProc) + failure);
        BecomeUnprivileged();
        // A file without a name gets one either by its descriptor, which takes a privilege, or
        // through /proc/self/fd. Both ways are closed here, so the output has to be made by other
        // means.
        auto output = platform::TOutputFile::Create(target);
        output.Write(Bytes("figure"));
        output.Commit();
    });
    if (outcome.starts_with(CannotHideProc))
        GTEST_SKIP() << outcome;
    // Stops here on failure, as there would be no target to read.
    ASSERT_EQ(outcome, "no failure");
    EXPECT_EQ(TTempDir::Read(target), "figure");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("shared")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{ "figure.pcf" });
}
