// kelpo-cli run as a separate process on real files: round trips, names, refusals, failure
// lines, info, usage and the progress bar.
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "kelpo_version.h"
#include "platform/code_page.h"
#include "support/child_process.h"
#include "support/fake_run_progress.h"
#include "support/seed_name_cases.h"
#include "support/temp_dir.h"
#include "support/text_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using TArguments = std::vector<std::string>;
using TSnapshot = std::map<std::string, std::string>;

struct TCliRun
{
    // Stays -1 where no pipe could be made, and is -1 too for a tool ended by a signal, so neither
    // can pass for one of the exit codes 0, 1 and 2 the tests expect.
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs in the forked child and does not return: either the tool takes the process over, or the
// child ends with 127, the code a shell gives for a command it cannot find. It ends by _exit, so
// the exit handlers and stdio buffers copied from the test program are not run or flushed a second
// time. The tool starts in the folder, so the tests can give relative names.
[[noreturn]] void ExecCli(const std::string& folder, const TArguments& arguments)
{
    // The pointers borrow the strings of the arguments, which live until execv replaces the
    // process; execv does not write through them, hence the casts.
    std::vector<char*> argv{ const_cast<char*>("kelpo-cli") };
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (::chdir(folder.c_str()) == 0)
        ::execv(KELPO_CLI_PATH, argv.data());
    ::_exit(127);
}

// Waits for the child and reaps it. A tool that exits with 2 gives 2; one killed by a signal has
// no exit code and gives -1.
int ExitCodeOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the whole file and closes it, so it can be called only once for a file; one made by
// tmpfile is gone after that.
std::string Contents(std::FILE* file)
{
    // The child wrote through a duplicate of this descriptor, and duplicates share one file
    // offset, which now stands at the end of what it wrote.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, count);
    std::fclose(file);
    return text;
}

// Runs the tool in the folder as a script would: nothing on standard input, and standard
// output and error each captured in a file, neither of them a terminal. inChild runs in the
// tool's process just before it starts.
TCliRun RunCli(const std::string& folder, const TArguments& arguments,
    const std::function<void()>& inChild = {})
{
    // Files, unlike pipes, take output without a reader, so the tool does not block while the test
    // only waits for it to end.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        // After the redirections, so that it can replace them, and in the child, so that the
        // environment, limits and signals it changes stay out of the test's own process.
        if (inChild)
            inChild();
        ExecCli(folder, arguments);
    }
    const int exitCode = ExitCodeOf(child);
    return { exitCode, Contents(out), Contents(err) };
}

// Runs the tool as the last command of a pipeline: the input comes through a pipe.
TCliRun RunCliFromPipe(
    const std::string& folder, const TArguments& arguments, const std::string& input)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    // Output goes to files so that the tool can go on reading its input: were both directions
    // pipes, each side could wait for the other with its pipe full.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const pid_t child = ::fork();
    // The child must close the writing end it inherited, or its own copy would keep the pipe open
    // and the tool would not see the end of its input.
    if (child == 0) {
        ::dup2(pipeEnds[0], STDIN_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        ExecCli(folder, arguments);
    }
    ::close(pipeEnds[0]);
    // A pipe holds only so much, so this loop runs alongside the tool's reading. A write may take
    // part of what it is given; the rest follows from where it stopped. Closing the writing end
    // afterwards is what tells the tool that the input is complete.
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t count = ::write(pipeEnds[1], input.data() + done, input.size() - done);
        if (count <= 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    ::close(pipeEnds[1]);
    const int exitCode = ExitCodeOf(child);
    return { exitCode, Contents(out), Contents(err) };
}

// What one run on a pseudo-terminal left behind. The terminal turns each newline into a carriage
// return and a newline, so the expected screens end their lines with both.
struct TTerminalRun
{
    int ExitCode = -1;
    std::string Screen; // everything written to the terminal
    std::string ErrorFile; // standard error, when it was sent to a file instead
};

// Runs the tool on a pseudo-terminal of so many columns, which is its standard input and
// output, and its standard error too unless errorOnTerminal is false.
TTerminalRun RunCliOnTerminal(const std::string& folder, const TArguments& arguments,
    bool errorOnTerminal, unsigned short columns = 80, const std::function<void()>& inChild = {})
{
    std::FILE* err = std::tmpfile();
    int terminal = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    // The child gets the terminal as all three standard streams and as its controlling terminal;
    // the parent holds the other side through this descriptor.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        if (!errorOnTerminal)
            ::dup2(::fileno(err), STDERR_FILENO);
        if (inChild)
            inChild();
        ExecCli(folder, arguments);
    }
    // Drained before the wait below: a terminal buffers only a little, and a tool with more to
    // write would block while the test waited for its end.
    std::string screen;
    char buffer[4096];
    // Reading ends with an error once the tool has exited and closed its side.
    for (ssize_t count; (count = ::read(terminal, buffer, sizeof buffer)) > 0;)
        screen.append(buffer, count);
    ::close(terminal);
    const int exitCode = ExitCodeOf(child);
    return { exitCode, screen, Contents(err) };
}

// The tool run as a user in the locale of that name, whatever the test runs in.
std::function<void()> InLocale(const std::string& name)
{
    // The name is copied into the function, which runs later, in the child. LC_ALL outranks
    // LC_CTYPE, and both outrank LANG, so they have to go before LANG can decide the locale.
    return [name] {
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_CTYPE");
        ::setenv("LANG", name.c_str(), 1);
    };
}

// The folder the tests work in and the steps they share. googletest makes a new object for each
// test, so tests do not find each other's files; a test whose cases would trip over one another's
// files makes a folder for each case instead.
class CliTest : public ::testing::Test
{
protected:
    TTempDir Scratch;

    // As a Western user, whatever locale the test runs in.
    TCliRun Cli(const TArguments& arguments) const
    {
        return RunCli(Scratch.Path(""), arguments, InLocale(WesternLocale));
    }

    // Every file in the folder and its content (a link, what it names; another node, its kind),
    // to show that a refused or failed run changed nothing and left no temporary file.
    TSnapshot Snapshot() const
    {
        // Keyed by the path relative to the folder and kept sorted, so two snapshots compare equal
        // whatever order the file system lists its entries in.
        TSnapshot files;
        const std::filesystem::path root = Scratch.Path("");
        std::error_code loop; // a link in a loop cannot be followed, and needs not be
        for (std::filesystem::recursive_directory_iterator it(root, loop), end; it != end;
             it.increment(loop)) {
            const auto& entry = *it;
            // The kind of the entry itself, not of what a link leads to. Links are asked for first
            // and content is read from regular files alone, since opening a pipe without a writer
            // would block the test.
            const auto status = entry.symlink_status();
            std::string& shown = files[entry.path().lexically_relative(root).string()];
            if (std::filesystem::is_symlink(status))
                shown = "-> " + std::filesystem::read_symlink(entry.path()).string();
            else if (std::filesystem::is_regular_file(status))
                shown = TTempDir::Read(entry.path().string());
            else
                shown = "node of kind " + std::to_string(static_cast<int>(status.type()));
        }
        return files;
    }

    // seed.obj, figure.obj and the figure.pcf encoded from them.
    void WriteEncodedPair(const std::string& seed, const std::string& figure) const
    {
        Scratch.Write("seed.obj", seed);
        Scratch.Write("figure.obj", figure);
        // No output is named, so figure.pcf is the derived name. ASSERT_EQ returns from the
        // function it stands in, which is why such a helper has to return void.
        const TCliRun encode = Cli({ "encode", "seed.obj", "figure.obj" });
        ASSERT_EQ(encode.ExitCode, 0) << encode.Err;
    }
};

} // namespace

// Encodes and decodes with the tool and encodes once more through the engine directly; the two
// difference files must agree byte for byte. The engine is given full paths and the tool bare
// names, so agreement also shows that the seed's folder is not recorded.
TEST_F(CliTest, RoundTripRebuildsTheFigureAndWritesTheEnginesDifferenceFile)
{
    struct TCase
    {
        const char* Label;
        std::size_t SeedLength;
        std::size_t FigureLength;
        bool Identical;
    };
    // The figure is never shorter than the seed, so it comes back without padding.
    const TCase cases[] = {
        { "figure longer than the seed", 5000, 25000, false },
        { "same length", 12000, 12000, false },
        { "identical files", 15000, 15000, true },
        { "empty seed", 0, 7000, false },
        { "both empty", 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A new folder for each case: without -f, a round.pcf left by the case before would be
        // refused as an existing output.
        TTempDir scratch;
        const std::string seed = Text(c.SeedLength, 1);
        const std::string figure = c.Identical ? seed : Text(c.FigureLength, 2);
        scratch.Write("seed.obj", seed);
        scratch.Write("figure.obj", figure);

        const TCliRun encode
            = RunCli(scratch.Path(""), { "encode", "seed.obj", "figure.obj", "-o", "round.pcf" });
        EXPECT_EQ(encode.ExitCode, 0);
        EXPECT_EQ(encode.Out + encode.Err, "") << "a successful run printed something";

        engine::TRunRequest direct;
        direct.EncodeMode = true;
        direct.SeedFile = scratch.Path("seed.obj");
        direct.NewFile = scratch.Path("figure.obj");
        direct.DiffFile = scratch.Path("direct.pcf");
        TFakeRunProgress progress;
        engine::RunConversion(direct, progress);
        EXPECT_EQ(TTempDir::Read(scratch.Path("round.pcf")), TTempDir::Read(direct.DiffFile));

        const TCliRun decode
            = RunCli(scratch.Path(""), { "decode", "seed.obj", "round.pcf", "-o", "rebuilt.obj" });
        EXPECT_EQ(decode.ExitCode, 0);
        EXPECT_EQ(decode.Out + decode.Err, "") << "a successful run printed something";
        EXPECT_EQ(TTempDir::Read(scratch.Path("rebuilt.obj")), figure);
    }
}

// Encodes under the derived difference name, then decodes under the derived figure name. The
// ending is known in lower and in upper case, but what is derived is lower case: Robot.OBJ gives
// Robot.pcf, and that gives Robot.obj.
TEST_F(CliTest, OutputNamesAreDerivedAsInTheWindow)
{
    // For a..obj the letters j, b and o go, then both dots, which leaves a. For bob.obj the same
    // steps leave bob: its own b and o stay, as the turn of those letters has passed once the dot
    // is reached.
    struct TCase
    {
        const char* Figure;
        const char* Difference;
        const char* Rebuilt;
    };
    // Each strip removes every trailing copy of its character, and the folder stays.
    const TCase cases[] = {
        { "figure.obj", "figure.pcf", "figure.obj" },
        { "models/Robot.OBJ", "models/Robot.pcf", "models/Robot.obj" },
        { "bob.obj", "bob.pcf", "bob.obj" },
        { "a..obj", "a.pcf", "a.obj" },
    };
    const std::string figure = Text(3000, 2);
    Scratch.Write("seed.obj", Text(2000, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Figure);
        Scratch.Write(c.Figure, figure);
        const TCliRun encode = Cli({ "encode", "seed.obj", c.Figure });
        ASSERT_EQ(encode.ExitCode, 0) << encode.Err;
        EXPECT_TRUE(std::filesystem::exists(Scratch.Path(c.Difference))) << Scratch.Listing();

        // Decoding has no -f, so a figure of the derived name has to go first; it also means that
        // the file read below can only be the rebuilt one.
        std::filesystem::remove(Scratch.Path(c.Figure));
        const TCliRun decode = Cli({ "decode", "seed.obj", c.Difference });
        ASSERT_EQ(decode.ExitCode, 0) << decode.Err;
        EXPECT_EQ(TTempDir::Read(Scratch.Path(c.Rebuilt)), figure);
        std::filesystem::remove(Scratch.Path(c.Rebuilt));
    }
}

// The mixed-case ending .Obj is neither .obj nor .OBJ, so no name is derived and the run ends with
// 1, as for a file that failed, not with the 2 of wrong usage. The same figure converts once -o
// names the output.
TEST_F(CliTest, FigureWithoutObjEndingNeedsAnOutputName)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("x.Obj", "v 1 2 4\n");
    const TSnapshot before = Snapshot();

    const TCliRun derived = Cli({ "encode", "seed.obj", "x.Obj" });
    EXPECT_EQ(derived.ExitCode, 1);
    EXPECT_EQ(derived.Err,
        "kelpo-cli: x.Obj: No difference file name for this ending (name one with -o)\n");
    EXPECT_EQ(Snapshot(), before);

    const TCliRun named = Cli({ "encode", "seed.obj", "x.Obj", "-o", "x.pcf" });
    EXPECT_EQ(named.ExitCode, 0) << named.Err;
    EXPECT_TRUE(std::filesystem::exists(Scratch.Path("x.pcf")));
}

TEST_F(CliTest, ExistingOutputIsReplacedOnlyWithForce)
{
    struct TCase
    {
        TArguments Arguments;
        const char* Target;
        bool RebuildsFigure;
    };
    const TCase cases[] = {
        { { "encode", "seed.obj", "figure.obj" }, "figure.pcf", false },
        { { "encode", "seed.obj", "figure.obj", "-o", "old.pcf" }, "old.pcf", false },
        { { "decode", "seed.obj", "figure.pcf" }, "figure.obj", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        TTempDir scratch;
        const std::string figure = Text(12000, 2);
        scratch.Write("seed.obj", Text(8000, 1));
        scratch.Write("figure.obj", figure);
        ASSERT_EQ(RunCli(scratch.Path(""), { "encode", "seed.obj", "figure.obj" }).ExitCode, 0);
        const std::string difference = TTempDir::Read(scratch.Path("figure.pcf"));
        // In the decoding case this overwrites figure.obj; only the copy in memory still holds the
        // figure, and the forced run has to bring it back.
        scratch.Write(c.Target, "the user's earlier file");

        const TCliRun refused = RunCli(scratch.Path(""), c.Arguments);
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_EQ(refused.Err,
            "kelpo-cli: " + std::string(c.Target)
                + ": File already exists (use -f to replace it)\n");
        EXPECT_EQ(TTempDir::Read(scratch.Path(c.Target)), "the user's earlier file");

        TArguments forced = c.Arguments;
        forced.push_back("-f");
        const TCliRun replaced = RunCli(scratch.Path(""), forced);
        EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
        EXPECT_EQ(TTempDir::Read(scratch.Path(c.Target)), c.RebuildsFigure ? figure : difference);
    }
}

TEST_F(CliTest, OutputThatIsAnInputIsRefusedEvenWithForce)
{
    WriteEncodedPair(Text(5000, 1), Text(6000, 2));
    // A hard link has another name and nothing to follow, so it can only be recognised as the
    // figure by its identity in the file system.
    std::filesystem::create_hard_link(Scratch.Path("figure.obj"), Scratch.Path("figure-link.obj"));
    std::filesystem::create_symlink("seed.obj", Scratch.Path("seed-alias.obj"));
    const TSnapshot before = Snapshot();

    struct TCase
    {
        TArguments Arguments;
        const char* Error;
    };
    // The same file under another spelling or through a link is refused as the name itself.
    const TCase cases[] = {
        { { "encode", "seed.obj", "figure.obj", "-o", "seed.obj", "-f" },
            "kelpo-cli: seed.obj: Output would replace the seed\n" },
        { { "encode", "seed.obj", "figure.obj", "-o", "./figure.obj", "-f" },
            "kelpo-cli: ./figure.obj: Output would replace the figure\n" },
        { { "encode", "seed.obj", "figure.obj", "-o", "figure-link.obj", "-f" },
            "kelpo-cli: figure-link.obj: Output would replace the figure\n" },
        { { "encode", "seed.obj", "figure.obj", "-o", "seed-alias.obj", "-f" },
            "kelpo-cli: seed-alias.obj: Output would replace the seed\n" },
        { { "decode", "seed.obj", "figure.pcf", "-o", "./seed.obj", "-f" },
            "kelpo-cli: ./seed.obj: Output would replace the seed\n" },
        { { "decode", "seed.obj", "figure.pcf", "-o", "figure.pcf", "-f" },
            "kelpo-cli: figure.pcf: Output would replace the difference file\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        const TCliRun run = Cli(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, c.Error);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Builds one bad input for each kind of failure, then runs the commands on them. Each run must
// exit with 1, print one line naming the file at fault and leave the folder as it was.
TEST_F(CliTest, FailuresPrintOneLineWithTheFileAndTheSystemsText)
{
    WriteEncodedPair(Text(5000, 1), Text(25000, 2));
    const std::string whole = TTempDir::Read(Scratch.Path("figure.pcf"));
    const std::size_t header = engine::PcfHeaderLength("seed.obj");
    // The same content as seed.obj under another name: the refusal as a wrong seed rests on the
    // name alone.
    Scratch.Write("other.obj", Text(5000, 1));
    Scratch.Write("bad.pcf", "PCF1.1 is not our format\r");
    Scratch.Write("cut-header.pcf", whole.substr(0, header - 1));
    // 15000 of the 25000 data bytes: the header is whole, and the data runs out before the figure
    // is complete.
    Scratch.Write("cut-data.pcf", whole.substr(0, header + 15000));
    // hot.obj and plain.obj share these 10000 bytes and differ only in the one after them, 0xE9
    // against 0x61, so that pair of bytes is what the range check refuses.
    const std::string block = Text(10000, 3);
    Scratch.Write("hot.obj", block + "\xE9");
    Scratch.Write("plain.obj", block + "a");
    // Given with -f in the case that fails the range check: leave to replace it must not cost the
    // user the file when the run fails.
    Scratch.Write("kept.pcf", "the user's earlier file");
    // A carriage return in the file's own name; the message shows it as a backslash and an r, so
    // that the line stays one line.
    Scratch.Write("se\red.obj", "v 1 2 3\n");
    const TSnapshot before = Snapshot();

    struct TCase
    {
        TArguments Arguments;
        const char* Error;
    };
    const TCase cases[] = {
        { { "encode", "absent.obj", "figure.obj", "-o", "new.pcf" },
            "kelpo-cli: absent.obj: File not found\n" },
        { { "encode", "seed.obj", "absent.obj" }, "kelpo-cli: absent.obj: File not found\n" },
        { { "decode", "seed.obj", "absent.pcf" }, "kelpo-cli: absent.pcf: File not found\n" },
        { { "info", "absent.pcf" }, "kelpo-cli: absent.pcf: File not found\n" },
        { { "encode", "seed.obj", "figure.obj", "-o", "nowhere/new.pcf" },
            "kelpo-cli: nowhere/new.pcf: Invalid filename\n" },
        { { "decode", "other.obj", "figure.pcf", "-o", "new.obj" },
            "kelpo-cli: other.obj: Wrong Seed File\n" },
        { { "decode", "seed.obj", "bad.pcf" }, "kelpo-cli: bad.pcf: Invalid PCF Format\n" },
        { { "info", "bad.pcf" }, "kelpo-cli: bad.pcf: Invalid PCF Format\n" },
        { { "decode", "seed.obj", "cut-header.pcf", "-o", "new.obj" },
            "kelpo-cli: cut-header.pcf: Read beyond end of file\n" },
        { { "info", "cut-header.pcf" }, "kelpo-cli: cut-header.pcf: Read beyond end of file\n" },
        { { "decode", "seed.obj", "cut-data.pcf", "-o", "new.obj" },
            "kelpo-cli: cut-data.pcf: Read beyond end of file\n" },
        { { "encode", "hot.obj", "plain.obj", "-o", "kept.pcf", "-f" },
            "kelpo-cli: plain.obj: Range check error\n" },
        // Its line in the header would end at the carriage return.
        { { "encode", "se\red.obj", "figure.obj", "-o", "new.pcf" },
            "kelpo-cli: se\\red.obj: Invalid filename\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        const TCliRun run = Cli(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Error);
        EXPECT_EQ(Snapshot(), before);
    }
}

// 2147483648 is 2 to the 31st, one more than a signed 32-bit integer holds. The file is all zeros
// and so has no signature either; the range error shows which is checked first.
TEST_F(CliTest, DifferenceFileBeyondTwoGibibytesFailsBeforeItsSignatureIsJudged)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string huge = Scratch.Write("huge.pcf", "");
    std::filesystem::resize_file(huge, 2147483648LL);
    const TCliRun run = Cli({ "decode", "seed.obj", "huge.pcf" });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "kelpo-cli: huge.pcf: Range check error\n");
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("huge.obj")));
}

TEST_F(CliTest, RecordedSeedNameIsThePathAsGivenNotTheFileItLeadsTo)
{
    Scratch.Write("seed.obj", Text(4000, 1));
    Scratch.Write("figure.obj", Text(4000, 2));
    std::filesystem::create_symlink("seed.obj", Scratch.Path("alias.obj"));
    // The name recorded is alias.obj, the last part of the path given. Decoding compares names:
    // seed.obj is refused though the link leads to that very file, while ./alias.obj passes, as
    // its folder does not count.
    ASSERT_EQ(Cli({ "encode", "alias.obj", "figure.obj" }).ExitCode, 0);

    EXPECT_EQ(Cli({ "info", "figure.pcf" }).Out, "seed: alias.obj\nblocks: 1\ndata: 4000\n");
    EXPECT_EQ(Cli({ "decode", "seed.obj", "figure.pcf", "-o", "a.obj" }).Err,
        "kelpo-cli: seed.obj: Wrong Seed File\n");
    const TCliRun decode = Cli({ "decode", "./alias.obj", "figure.pcf", "-o", "b.obj" });
    EXPECT_EQ(decode.ExitCode, 0) << decode.Err;
}

TEST_F(CliTest, InfoPrintsSeedNameBlockCountAndDataLength)
{
    Scratch.Write("models/seed.obj", Text(5000, 1));
    Scratch.Write("figure.obj", Text(25000, 2));
    ASSERT_EQ(Cli({ "encode", "models/seed.obj", "figure.obj" }).ExitCode, 0);
    // Another program's header may carry another description; the data is what follows it.
    Scratch.Write("foreign.pcf", "PCF1.0\0\0\0\1Another tool.\rseed.obj\r\x1A"s + "1234567");

    // foreign.pcf is joined from two literals, because a hex escape takes every hex digit after it
    // and would swallow the data. The s suffix keeps the zero bytes, at which a plain C string
    // would end.
    struct TCase
    {
        const char* Difference;
        const char* Out;
    };
    // 25000 bytes make two blocks of 10000 and one of 5000; 7 bytes make a single short block.
    const TCase cases[] = {
        { "figure.pcf", "seed: seed.obj\nblocks: 3\ndata: 25000\n" },
        { "foreign.pcf", "seed: seed.obj\nblocks: 1\ndata: 7\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Difference);
        const TCliRun info = Cli({ "info", c.Difference });
        EXPECT_EQ(info.ExitCode, 0);
        EXPECT_EQ(info.Out, c.Out);
        EXPECT_EQ(info.Err, "");
    }
}

// Encoded in the locale of the user in each case, which need not exist on the machine, and
// shown to that user and to a Western one.
TEST_F(CliTest, InfoPrintsTheRecordedSeedNameReadably)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        scratch.Write(c.FileName, "v 1 2 3\n");
        scratch.Write("figure.obj", "v 1 2 4\n");
        const TCliRun encode
            = RunCli(scratch.Path(""), { "encode", c.FileName, "figure.obj" }, InLocale(c.Locale));
        ASSERT_EQ(encode.ExitCode, 0) << encode.Err;
        // The name starts at byte 56 of the header the tool writes. One byte more than the name is
        // compared, so that the carriage return proves it ends there and is not merely the start
        // of a longer one.
        EXPECT_EQ(TTempDir::Read(scratch.Path("figure.pcf")).substr(56, c.Recorded.size() + 1),
            c.Recorded + "\r");

        for (const auto& [locale, readable] :
            { std::pair(c.Locale, c.Readable), std::pair(WesternLocale, c.WesternReadable) }) {
            SCOPED_TRACE(locale);
            const TCliRun info
                = RunCli(scratch.Path(""), { "info", "figure.pcf" }, InLocale(locale));
            EXPECT_EQ(info.ExitCode, 0);
            EXPECT_EQ(info.Out, "seed: " + readable + "\nblocks: 1\ndata: 8\n");
            EXPECT_EQ(info.Err, "");
        }
    }
}

// Whoever decodes, in whatever locale: the recorded bytes are read in every code page.
TEST_F(CliTest, DecodeAcceptsTheSeedNamesOfTheRecordedBytesInAnyLocale)
{
    // For each recorded name, tries the seed names that should be accepted and those that should
    // be refused. The content of the seed is right each time, so the outcome depends on the name
    // alone.
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        scratch.Write("made/" + c.FileName, WindowsSeedContent);
        scratch.Write("made/figure.obj", WindowsFigureContent);
        ASSERT_EQ(
            RunCli(scratch.Path("made"), { "encode", c.FileName, "figure.obj" }, InLocale(c.Locale))
                .ExitCode,
            0);
        const std::string difference = TTempDir::Read(scratch.Path("made/figure.pcf"));
        for (const bool accepted : { true, false }) {
            for (const auto& name : accepted ? c.Accepted : c.Refused) {
                SCOPED_TRACE(name);
                TTempDir decoding;
                decoding.Write(name, WindowsSeedContent);
                decoding.Write("figure.pcf", difference);
                const TCliRun decode = RunCli(decoding.Path(""),
                    { "decode", name, "figure.pcf", "-o", "rebuilt.obj" }, InLocale("C"));
                if (accepted) {
                    EXPECT_EQ(decode.ExitCode, 0) << decode.Err;
                    EXPECT_EQ(TTempDir::Read(decoding.Path("rebuilt.obj")), WindowsFigureContent);
                } else {
                    EXPECT_EQ(decode.ExitCode, 1);
                    EXPECT_EQ(decode.Err, "kelpo-cli: " + name + ": Wrong Seed File\n");
                    EXPECT_FALSE(std::filesystem::exists(decoding.Path("rebuilt.obj")));
                }
            }
        }
    }
}

// For machines of another language: the code page asked for comes first, in any locale.
TEST_F(CliTest, EncodeRecordsTheSeedNameInTheCodePageAskedFor)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        scratch.Write(c.FileName, "v 1 2 3\n");
        scratch.Write("figure.obj", "v 1 2 4\n");
        // The code page is that of the case's locale while the run is in a Russian one, so where
        // the two differ the recorded bytes can only have come from the option.
        const std::string codePage = std::to_string(platform::AnsiCodePageOfLocale(c.Locale));
        const TCliRun encode = RunCli(scratch.Path(""),
            { "encode", "--code-page", codePage, c.FileName, "figure.obj" },
            InLocale("ru_RU.UTF-8"));
        ASSERT_EQ(encode.ExitCode, 0) << encode.Err;
        EXPECT_EQ(TTempDir::Read(scratch.Path("figure.pcf")).substr(56, c.Recorded.size() + 1),
            c.Recorded + "\r");
    }
}

TEST_F(CliTest, DifferenceFilesMadeInEveryCodePageDecodeAgainstTheUtf8NamedSeed)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        scratch.Write(c.FileName, WindowsSeedContent);
        scratch.Write("figure.pcf", HandMadeDifference(c.Recorded));
        const TCliRun decode
            = RunCli(scratch.Path(""), { "decode", c.FileName, "figure.pcf" }, InLocale("C"));
        EXPECT_EQ(decode.ExitCode, 0) << decode.Err;
        EXPECT_EQ(TTempDir::Read(scratch.Path("figure.obj")), WindowsFigureContent);
    }
}

// Both seeds hold the same content and differ only by ö against o, so the refusal at the end rests
// on the recorded name. The output robot.obj is derived from robot.pcf and, on a file system that
// tells case apart, is not the seed Robot.obj.
TEST_F(CliTest, WindowsDifferenceFileDecodesAgainstTheUtf8NamedSeed)
{
    Scratch.Write("Röbot.obj", WindowsSeedContent);
    Scratch.Write("Robot.obj", WindowsSeedContent);
    Scratch.Write("robot.pcf", WindowsDifference());

    EXPECT_EQ(Cli({ "info", "robot.pcf" }).Out, "seed: Röbot.obj\nblocks: 1\ndata: 8\n");
    const TCliRun decode = Cli({ "decode", "Röbot.obj", "robot.pcf" });
    EXPECT_EQ(decode.ExitCode, 0) << decode.Err;
    EXPECT_EQ(TTempDir::Read(Scratch.Path("robot.obj")), WindowsFigureContent);

    const TCliRun other = Cli({ "decode", "Robot.obj", "robot.pcf", "-o", "other.obj" });
    EXPECT_EQ(other.ExitCode, 1);
    EXPECT_EQ(other.Err, "kelpo-cli: Robot.obj: Wrong Seed File\n");
}

// A summary that cannot be printed must not turn a finished conversion into a failure, while for
// info the printing is the whole work. So the same full disk gives exit code 1 in one case and 0
// with a remark in the other.
TEST_F(CliTest, StandardOutputThatCannotBeWrittenFailsOnlyARunThatChangedNothing)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("figure.obj", "v 1 2 4\n");
    ASSERT_EQ(Cli({ "encode", "seed.obj", "figure.obj", "-o", "plain.pcf" }).ExitCode, 0);
    const std::string difference = TTempDir::Read(Scratch.Path("plain.pcf"));

    enum class TOutput { FullDisk, Closed, PipeWithoutReader };
    struct TCase
    {
        const char* Label;
        TArguments Arguments;
        TOutput Output;
        int ExitCode;
        std::string Err;
        const char* Made;
    };
    // 28 is ENOSPC and 32 is EPIPE on Linux. A closed standard output brings no message at all.
    const TCase cases[] = {
        { "info on a full disk", { "info", "plain.pcf" }, TOutput::FullDisk, 1,
            "kelpo-cli: standard output: I/O error 28\n", nullptr },
        // The summary comes once the output is in place: the run is done, whatever the line.
        { "-v on a full disk", { "encode", "-v", "seed.obj", "figure.obj", "-o", "full.pcf" },
            TOutput::FullDisk, 0,
            "kelpo-cli: standard output: I/O error 28 (the output was made all the same)\n",
            "full.pcf" },
        { "-v with standard output closed",
            { "encode", "-v", "seed.obj", "figure.obj", "-o", "closed.pcf" }, TOutput::Closed, 0,
            "", "closed.pcf" },
        // As `| head -c0` leaves it: no signal ends a run that is done.
        { "-v into a pipe whose reader is gone",
            { "encode", "-v", "-f", "seed.obj", "figure.obj", "-o", "piped.pcf" },
            TOutput::PipeWithoutReader, 0,
            "kelpo-cli: standard output: I/O error 32 (the output was made all the same)\n",
            "piped.pcf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Runs after RunCli has pointed standard output at its file and replaces that, so nothing
        // can be captured from it and only the exit code, standard error and the file made are
        // compared.
        const TCliRun run = RunCli(Scratch.Path(""), c.Arguments, [&] {
            switch (c.Output) {
            case TOutput::FullDisk:
                ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
                break;
            // With descriptor 1 free, the next file opened could take that number, and the summary
            // would then be written into it. The comparison with plain.pcf's bytes below would
            // show such a stray line.
            case TOutput::Closed:
                ::close(STDOUT_FILENO);
                break;
            // Once the only reading end is closed, a write to the pipe raises SIGPIPE, which by
            // default ends the process, or fails with EPIPE where the signal is ignored.
            case TOutput::PipeWithoutReader: {
                int ends[2];
                if (::pipe(ends) == 0) {
                    ::close(ends[0]);
                    ::dup2(ends[1], STDOUT_FILENO);
                }
                // The shell's pipeline leaves the signal at its default.
                ::signal(SIGPIPE, SIG_DFL);
                break;
            }
            }
        });
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Err, c.Err);
        // Nothing printed found its way into the output either.
        if (c.Made) {
            EXPECT_EQ(TTempDir::Read(Scratch.Path(c.Made)), difference);
        }
    }
}

TEST_F(CliTest, InfoShowsARecordedNameWithItsControlCharactersEscapedOnATerminal)
{
    // A stranger's file whose name would retitle the terminal, clear it, and begin a command
    // with the C1 control that Windows-1252 leaves undefined.
    Scratch.Write(
        "strange.pcf", "PCF1.0\0\0\0\1A tool.\r\x1B]0;owned\a\x1B[2Jro\\bot\x9D.obj\r\x1A"s);
    // On a terminal the control characters come out in printable form: 0x1B as \033, the bell as
    // \a. The backslash in the name is doubled, so that it cannot be mistaken for the start of an
    // escape. 0x9D becomes U+009D, whose UTF-8 bytes C2 9D are written in octal as \302\235.
    const TTerminalRun shown = RunCliOnTerminal(Scratch.Path(""), { "info", "strange.pcf" }, true);
    EXPECT_EQ(shown.ExitCode, 0);
    EXPECT_EQ(shown.Screen,
        "seed: \\033]0;owned\\a\\033[2Jro\\\\bot\\302\\235.obj\r\nblocks: 1\r\ndata: 0\r\n");

    // Where a program reads it, the name is the text as it stands.
    const TCliRun read = Cli({ "info", "strange.pcf" });
    EXPECT_EQ(read.ExitCode, 0);
    EXPECT_EQ(read.Out, "seed: \x1B]0;owned\a\x1B[2Jro\\bot\xC2\x9D.obj\nblocks: 1\ndata: 0\n");

    // An 8-bit terminal takes the 0x9B within the UTF-8 of "ě" for CSI.
    Scratch.Write("czech.pcf", "PCF1.0\0\0\0\1A tool.\r\xC4\x9B[2J.obj\r\x1A"s);
    // The bytes C4 9B are one letter to a UTF-8 terminal but two characters to an ISO-8859-1 one.
    // So only the 0x9B is escaped there, as \233, and in the UTF-8 locale the letter passes
    // unchanged. The 80 is the default width, given only to reach the last parameter.
    const TTerminalRun eightBit = RunCliOnTerminal(
        Scratch.Path(""), { "info", "czech.pcf" }, true, 80, InLocale("en_US.ISO-8859-1"));
    EXPECT_EQ(eightBit.Screen, "seed: \xC4\\233[2J.obj\r\nblocks: 1\r\ndata: 0\r\n");
    const TTerminalRun utf8 = RunCliOnTerminal(
        Scratch.Path(""), { "info", "czech.pcf" }, true, 80, InLocale("en_US.UTF-8"));
    EXPECT_EQ(utf8.Screen, "seed: \xC4\x9B[2J.obj\r\nblocks: 1\r\ndata: 0\r\n");
}

// A failure line stays one line, whatever the name it gives holds.
TEST_F(CliTest, AFailureNamingAFileWithALineEndIsOneLine)
{
    Scratch.Write("figure.obj", "v 1 2 4\n");
    const TCliRun run = Cli({ "encode", "se\ned\x1B[2J.obj", "figure.obj" });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "kelpo-cli: se\\ned\\033[2J.obj: File not found\n");
}

// Too little memory is said in words, on the file that needed it; the others still convert.
TEST_F(CliTest, TooLittleMemoryIsSaidInWords)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("figure.obj", Text(3'000'000, 2));
    // The limit is set in the child and outlives execv, so it counts the tool's own program and
    // libraries as well as its data. It must be enough to start and to report, but not to encode a
    // figure of 3,000,000 bytes.
    const TCliRun run = RunCli(Scratch.Path(""), { "encode", "seed.obj", "figure.obj" }, [] {
        const rlimit memory{ 8'000'000, 8'000'000 };
        ::setrlimit(RLIMIT_AS, &memory);
    });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "kelpo-cli: figure.obj: Not enough memory\n");
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("figure.pcf")));
}

TEST_F(CliTest, InterruptedOrKilledRunLeavesNoFile)
{
    // 3 MiB each: 6 MiB of input is enough for the progress bar, whose drawing is what holds the
    // run still.
    Scratch.Write("seed.obj", Text(3 << 20, 1));
    Scratch.Write("figure.obj", Text(3 << 20, 2));
    Scratch.Write("figure.pcf", "the user's earlier file");
    const TSnapshot before = Snapshot();
    // The links under /proc give resolved paths, so the folder's own path must be free of links
    // for the comparison of prefixes to hold.
    const std::string root = std::filesystem::canonical(Scratch.Path("")).string();

    // SIGKILL cannot be caught, so for it no clean-up in the tool can run; the folder has to be
    // right at that moment already.
    for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL }) {
        SCOPED_TRACE(signalNumber);
        // The tool's terminal has its output suspended, as after Ctrl+S: its first progress
        // bar, drawn once the output is begun, waits there for as long as the test needs.
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            ::tcflow(STDERR_FILENO, TCOOFF);
            // An ignored signal stays ignored across execv, and a test started that way, as under
            // nohup, would pass it on to the tool.
            DefaultSignal(signalNumber);
            ExecCli(Scratch.Path(""), { "encode", "seed.obj", "figure.obj", "-f" });
        }
        // The output is a file the tool holds open that is neither of its inputs.
        const auto outputBegun = [&] {
            std::error_code gone;
            for (const auto& entry : std::filesystem::directory_iterator(
                     "/proc/" + std::to_string(child) + "/fd", gone)) {
                const std::string file = std::filesystem::read_symlink(entry.path(), gone).string();
                if (file.starts_with(root + "/") && file != root + "/seed.obj"
                    && file != root + "/figure.obj")
                    return true;
            }
            return false;
        };
        // Looks every 10 ms, up to 1000 times, so about 10 seconds before the test gives up.
        for (int wait = 0; wait < 1000 && !outputBegun(); ++wait)
            ::usleep(10000);
        EXPECT_TRUE(outputBegun()) << "the run never began its output";

        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(terminal);
        // The tool must die of the signal itself and not exit with a code of its own, so that a
        // shell waiting for it can tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(CliTest, NodesThatAreNoFileAreRefusedAndLeftAsTheyAre)
{
    WriteEncodedPair(Text(5000, 1), Text(6000, 2));
    ASSERT_EQ(::mkfifo(Scratch.Path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(Scratch.Path("pipes"));
    // Named seed.obj like the recorded seed, so that the refusal is for what it is and not for its
    // name.
    ASSERT_EQ(::mkfifo(Scratch.Path("pipes/seed.obj").c_str(), 0644), 0);
    std::filesystem::create_directory(Scratch.Path("folder.obj"));
    std::filesystem::create_symlink("absent.pcf", Scratch.Path("dangling.pcf"));
    std::filesystem::create_symlink("loop.pcf", Scratch.Path("loop.pcf"));
    // 304 bytes with the ending, beyond the 255 that Linux allows in a name.
    const std::string tooLong = std::string(300, 'n') + ".pcf";
    int pipe[2];
    // These descriptors stay open across execv, so the number used below names the same pipe in
    // the tool through /proc/self/fd. Both ends stay open until the cases are done.
    ASSERT_EQ(::pipe(pipe), 0);
    // What a shell's <(cat seed.obj) gives the tool: a pipe under a name.
    const std::string substituted = "/proc/self/fd/" + std::to_string(pipe[0]);
    const TSnapshot before = Snapshot();

    struct TCase
    {
        TArguments Arguments;
        std::string Error;
    };
    // The fifo and the dangling link are refused for what they are even without -f: the kind of
    // the target is looked at before the question whether an existing file may be replaced. A tool
    // that read from one of the pipes would wait for data that does not come, so such a case would
    // hang rather than fail.
    const TCase cases[] = {
        { { "encode", "seed.obj", "figure.obj", "-o", "fifo" }, "fifo: File access denied" },
        { { "encode", "seed.obj", "figure.obj", "-o", "/dev/null" },
            "/dev/null: File access denied" },
        { { "encode", "seed.obj", "figure.obj", "-o", "folder.obj", "-f" },
            "folder.obj: File access denied" },
        { { "decode", "seed.obj", "figure.pcf", "-o", "fifo", "-f" }, "fifo: File access denied" },
        { { "encode", "seed.obj", "figure.obj", "-o", "dangling.pcf" },
            "dangling.pcf: Invalid filename" },
        { { "encode", "seed.obj", "figure.obj", "-o", "loop.pcf", "-f" },
            "loop.pcf: Invalid filename" },
        { { "encode", "seed.obj", "figure.obj", "-o", tooLong }, tooLong + ": Invalid filename" },
        { { "encode", "fifo", "figure.obj", "-o", "new.pcf" }, "fifo: File access denied" },
        { { "encode", substituted, "figure.obj", "-o", "new.pcf" },
            substituted + ": File access denied" },
        { { "encode", "seed.obj", "/dev/zero", "-o", "new.pcf" }, "/dev/zero: File access denied" },
        { { "encode", "folder.obj", "figure.obj", "-o", "new.pcf" },
            "folder.obj: File access denied" },
        { { "decode", "seed.obj", "fifo", "-o", "new.obj" }, "fifo: File access denied" },
        { { "decode", "pipes/seed.obj", "figure.pcf", "-o", "new.obj" },
            "pipes/seed.obj: File access denied" },
        { { "info", "fifo" }, "fifo: File access denied" },
        { { "info", "loop.pcf" }, "loop.pcf: Invalid filename" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        const TCliRun run = Cli(c.Arguments);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "kelpo-cli: " + c.Error + "\n");
        EXPECT_EQ(Snapshot(), before);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);

    // Standard output on a terminal: the link leads to the terminal's device.
    const TTerminalRun onTerminal = RunCliOnTerminal(
        Scratch.Path(""), { "encode", "seed.obj", "figure.obj", "-o", "/dev/stdout" }, true);
    // ResolveTarget follows the link and finds a character device, which is no regular file.
    // Standard output as a stream is asked for with -o - or -c instead.
    EXPECT_EQ(onTerminal.ExitCode, 1);
    EXPECT_EQ(onTerminal.Screen, "kelpo-cli: /dev/stdout: File access denied\r\n");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CliTest, NameLineWithoutEndIsInvalidPcfFormatInBoundedMemory)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    const std::string endless = Scratch.Write("endless.pcf", "PCF1.0\0\0\0\1description\r"s);
    // A gibibyte of name without its carriage return, as sparse zeros.
    std::filesystem::resize_file(endless, 1LL << 30);
    const auto limitAddressSpace = [] {
        // 256 MiB, a quarter of the file: a run that read all of it into memory would fail for
        // want of memory and not with the format error expected.
        const rlimit limit{ 256 << 20, 256 << 20 };
        ::setrlimit(RLIMIT_AS, &limit);
    };
    for (const TArguments& arguments : { TArguments{ "info", "endless.pcf" },
             TArguments{ "decode", "seed.obj", "endless.pcf" } }) {
        SCOPED_TRACE(arguments.front());
        const TCliRun run = RunCli(Scratch.Path(""), arguments, limitAddressSpace);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "kelpo-cli: endless.pcf: Invalid PCF Format\n");
    }
    // At 2 to the 31st bytes the size itself is refused, and that comes before the search for the
    // name's end.
    std::filesystem::resize_file(endless, 2147483648LL);
    EXPECT_EQ(Cli({ "info", "endless.pcf" }).Err, "kelpo-cli: endless.pcf: Range check error\n");
}

TEST_F(CliTest, VerboseRunPrintsOneSummaryLine)
{
    Scratch.Write("seed.obj", Text(5000, 1));
    Scratch.Write("figure.obj", Text(25000, 2));
    const TCliRun encode = Cli({ "encode", "-v", "seed.obj", "figure.obj" });
    // The data in a difference file is as long as the figure, so its size is those 25000 bytes and
    // the header, whose length depends on the seed's name.
    const auto differenceBytes = std::to_string(25000 + engine::PcfHeaderLength("seed.obj"));
    EXPECT_EQ(encode.Out,
        "encoded figure.obj against seed.obj into figure.pcf (" + differenceBytes + " bytes)\n");
    EXPECT_EQ(encode.Err, "");

    const TCliRun decode = Cli({ "decode", "seed.obj", "figure.pcf", "-o", "back.obj", "-v" });
    EXPECT_EQ(decode.Out, "decoded figure.pcf against seed.obj into back.obj (25000 bytes)\n");
    EXPECT_EQ(decode.Err, "");
}

TEST_F(CliTest, DoubleDashEndsTheOptions)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("-f.obj", "v 1 2 4\n");
    // Without the double dash, -f.obj would be read as the option -f with more letters grouped
    // after it. The derived name -f.pcf keeps the dash too.
    const TCliRun run = Cli({ "encode", "seed.obj", "--", "-f.obj" });
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(std::filesystem::exists(Scratch.Path("-f.pcf"))) << Scratch.Listing();
}

// Wrong usage ends with 2, a failed file with 1, so a script can tell them apart. The seed and the
// figure exist, so what is refused is the command line itself.
TEST_F(CliTest, UsageErrorsSayWhatIsWrongInOneLineAndExitWithTwo)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("figure.obj", "v 1 2 4\n");
    const TSnapshot before = Snapshot();
    // -c counts as the output -, which is why it clashes with -o b.pcf. A long option may be cut
    // short as long as only one option fits, and --s fits more than one. --force=yes is reported
    // under the short name -f.
    const std::pair<TArguments, const char*> cases[] = {
        { {}, "no command given" },
        { { "frobnicate" }, "unknown command 'frobnicate'" },
        { { "encode", "seed.obj" }, "a seed and a figure are needed" },
        { { "encode", "seed.obj", "figure.obj", "-o" }, "option '-o' needs a value" },
        { { "encode", "seed.obj", "figure.obj", "-o", "a.pcf", "-o", "b.pcf" },
            "two outputs given (a.pcf and b.pcf)" },
        { { "encode", "seed.obj", "figure.obj", "-c", "-o", "b.pcf" },
            "two outputs given (- and b.pcf)" },
        { { "encode", "-o", "x.pcf", "seed.obj", "a.obj", "b.obj" },
            "an output is named for one figure only" },
        { { "decode", "seed.obj", "figure.pcf", "-x" }, "unknown option '-x'" },
        { { "decode", "seed.obj", "figure.pcf", "--frobnicate" }, "unknown option '--frobnicate'" },
        { { "decode", "seed.obj", "figure.pcf", "--s" }, "option '--s' is ambiguous" },
        { { "decode", "seed.obj", "figure.pcf", "--force=yes" }, "option '-f' takes no value" },
        { { "info" }, "info reads one difference file" },
        { { "info", "figure.pcf", "-f" }, "option '-f' is not for 'info'" },
        { { "info", "" }, "empty path" },
        { { "encode", "seed.obj", "figure.obj", "-o", "" }, "empty path" },
        { { "--version", "-v" }, "option '-v' is not for the program without a command" },
        { { "encode", "--code-page", "437", "seed.obj", "figure.obj" },
            "'437' is none of Windows' ANSI code pages (874, 932, 936, 949, 950, 1250 to 1258)" },
        { { "encode", "--code-page=1251x", "seed.obj", "figure.obj" },
            "'1251x' is none of Windows' ANSI code pages (874, 932, 936, 949, 950, 1250 to 1258)" },
        { { "encode", "--code-page", "1251", "--code-page", "1252", "seed.obj", "figure.obj" },
            "--code-page given twice" },
        { { "decode", "seed.obj", "figure.pcf", "--code-page", "1251" },
            "option '--code-page' is not for 'decode'" },
        { { "encode", "-", "-", "-o", "x.pcf" }, "'-' stands for one input only" },
        { { "encode", "seed.obj", "-", "figure.obj" }, "'-' is for a run of one file" },
        { { "encode", "-", "figure.obj" },
            "a seed read from standard input needs its name: --seed-name=NAME" },
        { { "encode", "--seed-name=seed.obj", "seed.obj", "figure.obj" },
            "--seed-name is for a seed read from standard input" },
        { { "decode", "seed.obj", "-" }, "a difference file read from standard input needs -o" },
    };
    for (const auto& [arguments, what] : cases) {
        std::string line;
        for (const auto& argument : arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const TCliRun run = Cli(arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "kelpo-cli: "s + what + "\nTry 'kelpo-cli --help'.\n");
        EXPECT_EQ(Snapshot(), before);
    }
}

// Help wins over operands that are missing: encode with only a seed and -h still exits with 0 and
// prints the command's help.
TEST_F(CliTest, HelpAndVersionPrintOnStandardOutputWhereverTheyAreAsked)
{
    // Only the beginning is compared. The general help and that of encode share their first line,
    // so the encode cases go on to the next one, which starts with Writes.
    const std::pair<TArguments, const char*> cases[] = {
        { { "--help" }, "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\n" },
        { { "-h" }, "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\n" },
        { { "--he" }, "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\n" },
        { { "encode", "--help" }, "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\nWrites" },
        { { "encode", "seed.obj", "-h" },
            "usage: kelpo-cli encode [OPTION]... SEED FIGURE...\nWrites" },
        { { "decode", "-h" }, "usage: kelpo-cli decode [OPTION]... SEED DIFF...\nRebuilds" },
        { { "info", "--help" }, "usage: kelpo-cli info DIFF\nPrints" },
        { { "--version" }, "kelpo-cli " KELPO_VERSION "\n" },
        { { "-V" }, "kelpo-cli " KELPO_VERSION "\n" },
        { { "decode", "-V" }, "kelpo-cli " KELPO_VERSION "\n" },
    };
    for (const auto& [arguments, start] : cases) {
        SCOPED_TRACE(arguments.back());
        const TCliRun run = Cli(arguments);
        EXPECT_EQ(run.ExitCode, 0);
        // Searching backwards from position 0 can only match at the very beginning, so this asks
        // whether the output starts with the text.
        EXPECT_EQ(run.Out.rfind(start, 0), 0u) << run.Out;
        EXPECT_EQ(run.Err, "");
    }
    EXPECT_NE(Cli({ "encode", "-h" }).Out.find("--code-page=N"), std::string::npos);
    EXPECT_EQ(Cli({ "decode", "-h" }).Out.find("--code-page"), std::string::npos);
}

// Short options grouped or with their value attached, long ones by a beginning, with their value
// after '=' or as the next word, anywhere among the operands.
TEST_F(CliTest, OptionsAreReadAsGetoptLongReadsThem)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("figure.obj", "v 1 2 4\n");
    const TCliRun reference = Cli({ "encode", "seed.obj", "figure.obj", "-o", "reference.pcf" });
    ASSERT_EQ(reference.ExitCode, 0) << reference.Err;
    const std::string expected = TTempDir::Read(Scratch.Path("reference.pcf"));
    // Each line asks for the same three things: force, a summary and the output w.pcf. So -fv
    // stands for -f and -v, -ow.pcf for -o w.pcf, and --out, --verb and --fo are beginnings that
    // fit one option each. Force is needed from the second case on, as w.pcf is then there.
    const TArguments cases[] = {
        { "encode", "-fv", "seed.obj", "figure.obj", "-ow.pcf" },
        { "encode", "seed.obj", "--output=w.pcf", "figure.obj", "--force", "--verbose" },
        { "encode", "--output", "w.pcf", "-v", "-f", "seed.obj", "figure.obj" },
        { "encode", "--out=w.pcf", "--verb", "--fo", "seed.obj", "figure.obj" },
        { "-v", "encode", "-f", "seed.obj", "figure.obj", "-o", "w.pcf" },
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const auto& argument : arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const TCliRun run = Cli(arguments);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out.rfind("encoded figure.obj against seed.obj into w.pcf", 0), 0u)
            << run.Out;
        EXPECT_EQ(TTempDir::Read(Scratch.Path("w.pcf")), expected);
    }
}

// '-' is standard input in place of one input, and standard output as the output; a file that
// is really named '-' is './-'.
TEST_F(CliTest, StandardInputAndOutputStandInForAFile)
{
    const std::string seed = Text(25000, 1);
    const std::string figure = Text(31000, 2);
    Scratch.Write("seed.obj", seed);
    Scratch.Write("figure.obj", figure);
    ASSERT_EQ(Cli({ "encode", "seed.obj", "figure.obj" }).ExitCode, 0);
    const std::string difference = TTempDir::Read(Scratch.Path("figure.pcf"));
    const std::string folder = Scratch.Path("");

    // figure.pcf already exists and there is no -f: nothing is replaced when the output is a
    // stream.
    const TCliRun toOutput = Cli({ "encode", "seed.obj", "figure.obj", "-o", "-" });
    EXPECT_EQ(toOutput.ExitCode, 0) << toOutput.Err;
    EXPECT_EQ(toOutput.Out, difference);
    EXPECT_EQ(Cli({ "decode", "seed.obj", "figure.pcf", "-c", "-v" }).Out, figure);
    EXPECT_EQ(Cli({ "decode", "seed.obj", "figure.pcf", "-c", "-v" }).Err,
        "decoded figure.pcf against seed.obj into standard output\n")
        << "the line goes to standard error, away from the output";

    struct TCase
    {
        TArguments Arguments;
        std::string Input;
        std::string Output; // the file written, or "-" for standard output
        std::string Expected;
    };
    // A stream has no name of its own, so --seed-name supplies the one that is recorded in
    // encoding and compared in decoding. 31000 bytes make three blocks of 10000 and one of 1000,
    // hence 4.
    const TCase cases[] = {
        { { "encode", "seed.obj", "-", "-o", "piped.pcf" }, figure, "piped.pcf", difference },
        { { "encode", "--seed-name=seed.obj", "-", "figure.obj", "-o", "-" }, seed, "-",
            difference },
        { { "decode", "seed.obj", "-", "-o", "-" }, difference, "-", figure },
        { { "decode", "-", "figure.pcf", "--seed-name", "seed.obj", "-o", "back.obj" }, seed,
            "back.obj", figure },
        { { "info", "-" }, difference, "-",
            "seed: seed.obj\nblocks: 4\ndata: " + std::to_string(31000) + "\n" },
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& argument : c.Arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const TCliRun run = RunCliFromPipe(folder, c.Arguments, c.Input);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(c.Output == "-" ? run.Out : TTempDir::Read(Scratch.Path(c.Output)), c.Expected);
    }

    // A stream cannot be taken back: what went out stays out, and the one line says what failed.
    Scratch.Write("large.obj", Text(1'500'000, 3));
    ASSERT_EQ(Cli({ "encode", "seed.obj", "large.obj" }).ExitCode, 0);
    const std::string large = TTempDir::Read(Scratch.Path("large.pcf"));
    // Cut 25000 bytes short of the end of 1,500,000, late enough that part of the figure has gone
    // out before the data ends.
    Scratch.Write("cut.pcf", large.substr(0, large.size() - 25000));
    const TCliRun cut = Cli({ "decode", "seed.obj", "cut.pcf", "-c" });
    EXPECT_EQ(cut.ExitCode, 1);
    EXPECT_EQ(std::count(cut.Err.begin(), cut.Err.end(), '\n'), 1) << cut.Err;
    EXPECT_EQ(cut.Err.rfind("kelpo-cli: cut.pcf: ", 0), 0u) << cut.Err;
    EXPECT_FALSE(cut.Out.empty());

    Scratch.Write("-", figure);
    const TCliRun dashFile = Cli({ "encode", "seed.obj", "./-", "-o", "dash.pcf" });
    EXPECT_EQ(dashFile.ExitCode, 0) << dashFile.Err;
    EXPECT_EQ(TTempDir::Read(Scratch.Path("dash.pcf")), difference);

    // Names the seed otherwise than the difference file does. This is found before the first byte
    // is written, so standard output stays empty.
    const TCliRun wrongSeed = RunCliFromPipe(
        folder, { "decode", "--seed-name=other.obj", "-", "figure.pcf", "-o", "-" }, seed);
    EXPECT_EQ(wrongSeed.ExitCode, 1);
    EXPECT_EQ(wrongSeed.Err, "kelpo-cli: standard input: Wrong Seed File\n");
    EXPECT_EQ(wrongSeed.Out, "");
}

// The pipeline a user types: the figure comes out of a pipe byte for byte.
TEST_F(CliTest, DecodeInAPipelineGivesTheFigureByteForByte)
{
    Scratch.Write("seed.obj", Text(40000, 1));
    Scratch.Write("robot.obj", Text(52000, 2));
    ASSERT_EQ(Cli({ "encode", "seed.obj", "robot.obj" }).ExitCode, 0);
    // The shell's exit status is that of the last command, cmp, which is 0 only when both sides
    // hold the same bytes; a decode that failed early would leave its side short. The tool's path
    // is quoted for the shell in case it holds spaces.
    const std::string pipeline
        = "cat robot.pcf | '"s + KELPO_CLI_PATH + "' decode seed.obj - -o - | cmp - robot.obj";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(Scratch.Path("").c_str()) == 0)
            ::execl("/bin/sh", "sh", "-c", pipeline.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_EQ(ExitCodeOf(child), 0);
}

// Binary data on a terminal would garble it, and a terminal as input would wait for typing.
TEST_F(CliTest, ATerminalIsNoPlaceForTheDataUnlessForced)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    Scratch.Write("figure.obj", "v 1 2 4\n");
    const TTerminalRun refused
        = RunCliOnTerminal(Scratch.Path(""), { "encode", "seed.obj", "figure.obj", "-c" }, true);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Screen.find("kelpo-cli: standard output: Binary data would go to the "
                                  "terminal (use -f to write it there)"),
        std::string::npos)
        << refused.Screen;
    // Here -f allows the terminal as the destination; PCF1.0, with which a difference file begins,
    // then shows on the screen.
    const TTerminalRun forced = RunCliOnTerminal(
        Scratch.Path(""), { "encode", "-f", "seed.obj", "figure.obj", "-c" }, true);
    EXPECT_EQ(forced.ExitCode, 0);
    EXPECT_NE(forced.Screen.find("PCF1.0"), std::string::npos);
    // Nobody types on this terminal: a tool that tried to read the figure from it would wait
    // without end, and the test with it.
    const TTerminalRun typed = RunCliOnTerminal(
        Scratch.Path(""), { "encode", "seed.obj", "-", "-o", "typed.pcf" }, true);
    EXPECT_EQ(typed.ExitCode, 1);
    EXPECT_NE(
        typed.Screen.find(
            "kelpo-cli: standard input: Standard input is a terminal (give a file or a pipe)"),
        std::string::npos)
        << typed.Screen;
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("typed.pcf")));
}

// Each file converts on its own: one that fails says so in one line naming it, and the others
// still convert; the exit status tells whether any failed.
TEST_F(CliTest, ManyFilesInOneCallConvertEachAndReportEachFailure)
{
    Scratch.Write("seed.obj", Text(12000, 1));
    Scratch.Write("a.obj", Text(15000, 2));
    Scratch.Write("b.obj", Text(13000, 3));
    // The missing file stands in the middle, so that b.obj shows the run going on after a failure.
    // The two lines counted below are the summaries of a.obj and b.obj.
    const TCliRun encode = Cli({ "encode", "-v", "seed.obj", "a.obj", "missing.obj", "b.obj" });
    EXPECT_EQ(encode.ExitCode, 1);
    EXPECT_EQ(encode.Err, "kelpo-cli: missing.obj: File not found\n");
    EXPECT_EQ(std::count(encode.Out.begin(), encode.Out.end(), '\n'), 2) << encode.Out;
    ASSERT_TRUE(std::filesystem::exists(Scratch.Path("a.pcf")));
    ASSERT_TRUE(std::filesystem::exists(Scratch.Path("b.pcf")));

    // Moved away so that the decoding can make a.obj and b.obj without -f, and so that what is
    // read afterwards is rebuilt.
    std::filesystem::rename(Scratch.Path("a.obj"), Scratch.Path("a-original.obj"));
    std::filesystem::rename(Scratch.Path("b.obj"), Scratch.Path("b-original.obj"));
    const TCliRun decode = Cli({ "decode", "seed.obj", "a.pcf", "b.pcf" });
    EXPECT_EQ(decode.ExitCode, 0) << decode.Err;
    EXPECT_EQ(TTempDir::Read(Scratch.Path("a.obj")), Text(15000, 2));
    EXPECT_EQ(TTempDir::Read(Scratch.Path("b.obj")), Text(13000, 3));
}

// A file that reports no size, as the kernel's own files do, is read to its real end: its data
// is not taken for an empty figure.
TEST_F(CliTest, AnInputHoldingMoreThanItsSizeFails)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    // The kernel gives this file a size of 0 but content when it is read. Taking the size at its
    // word would encode an empty figure without a complaint.
    const TCliRun run = Cli({ "encode", "seed.obj", "/proc/self/maps", "-o", "maps.pcf" });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "kelpo-cli: /proc/self/maps: File changed while it was read\n");
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("maps.pcf")));
}

// A missing input is what is wrong, whatever the output's name holds.
TEST_F(CliTest, InputsAreCheckedBeforeTheOutput)
{
    Scratch.Write("robot.obj", "v 1 2 4\n");
    // An output in the way, with no -f: were the output looked at first, the message would be that
    // robot.pcf already exists.
    Scratch.Write("robot.pcf", "an earlier difference");
    const TCliRun run = Cli({ "encode", "missing.obj", "robot.obj" });
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "kelpo-cli: missing.obj: File not found\n");
}

TEST_F(CliTest, ProgressBarOnlyForLargeRunsWithStandardErrorOnATerminal)
{
    struct TCase
    {
        const char* Label;
        std::size_t Length; // of the seed and of the figure each
        bool ErrorOnTerminal;
        bool ShowsBar;
    };
    // 3 << 20 is 3 MiB, so the seed and the figure make 6; 3 << 19 is half of that, 1.5 MiB each.
    // The last case has the size for a bar but no terminal for it.
    const TCase cases[] = {
        { "6 MiB of input on a terminal", 3 << 20, true, true },
        { "3 MiB of input on a terminal", 3 << 19, true, false },
        { "6 MiB with standard error in a file", 3 << 20, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        const std::string figure = Text(c.Length, 2);
        scratch.Write("seed.obj", Text(c.Length, 1));
        scratch.Write("figure.obj", figure);

        const TTerminalRun encode = RunCliOnTerminal(
            scratch.Path(""), { "encode", "seed.obj", "figure.obj" }, c.ErrorOnTerminal, 40);
        EXPECT_EQ(encode.ExitCode, 0) << encode.Screen << encode.ErrorFile;
        EXPECT_EQ(encode.ErrorFile, "");
        if (c.ShowsBar) {
            // From 0 to 100 there are 101 percentages, hence the limit on percent signs below.
            EXPECT_NE(encode.Screen.find("] 100%"), std::string::npos) << encode.Screen;
            EXPECT_NE(encode.Screen.find("writing to the disk..."), std::string::npos);
            // Redrawn in place once per percentage, never past the terminal's last column but
            // one, so that it never wraps; cleared at the end.
            EXPECT_LE(std::count(encode.Screen.begin(), encode.Screen.end(), '%'), 101);
            EXPECT_EQ(encode.Screen.find('\n'), std::string::npos);
            std::size_t longest = 0;
            // Measures each stretch between carriage returns, which is one drawing of the line: in
            // ab, return, abc, return the stretches are 2 and 3, so the longest is 3. Where no
            // return is left, the end of the text takes its place.
            for (std::size_t at = 0, next; at < encode.Screen.size(); at = next + 1) {
                next = std::min(encode.Screen.find('\r', at), encode.Screen.size());
                longest = std::max(longest, next - at);
            }
            // One less than the 40 columns the terminal was given.
            EXPECT_EQ(longest, 39u);
            EXPECT_EQ(encode.Screen.back(), '\r');
        } else {
            EXPECT_EQ(encode.Screen, "");
        }
        // Decoding reads about as much as encoding did, the seed and a difference file slightly
        // longer than the figure, so the same cases show the bar.
        const TTerminalRun decode = RunCliOnTerminal(scratch.Path(""),
            { "decode", "seed.obj", "figure.pcf", "-o", "back.obj" }, c.ErrorOnTerminal);
        EXPECT_EQ(decode.ExitCode, 0);
        EXPECT_EQ(decode.Screen.find("] 100%") != std::string::npos, c.ShowsBar);
        EXPECT_EQ(TTempDir::Read(scratch.Path("back.obj")), figure);
    }
}

TEST_F(CliTest, LargeRunWithStandardErrorInAPipeOrFilePrintsNothing)
{
    Scratch.Write("seed.obj", Text(3 << 20, 1));
    Scratch.Write("figure.obj", Text(3 << 20, 2));
    // The same 6 MiB that bring the bar on a terminal; Cli captures standard error in a file, so
    // here nothing may be printed.
    const TCliRun run = Cli({ "encode", "seed.obj", "figure.obj" });
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out + run.Err, "");
}
