// Encode and Decode runs on real files: lengths, round trips, outcomes, progress and failures.
#include "engine/conversion.h"
#include "engine/pcf_format.h"
#include "platform/code_page.h"
#include "platform/failure.h"
#include "support/fake_run_progress.h"
#include "support/seed_name_cases.h"
#include "support/temp_dir.h"
#include "support/text_fixture.h"
#include "support/user_locale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <utility>

#ifndef _WIN32
#include "support/child_process.h"

#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

using TEvents = std::vector<std::string>;

// The difference data as the format defines it, independent of the block loop.
std::string ExpectedData(const std::string& seed, const std::string& figure)
{
    // The data runs to the longer of the two lengths, so a 25000-byte seed against a 5000-byte
    // figure gives 25000 bytes, although the block count in the header covers the figure alone.
    std::string data(std::max(seed.size(), figure.size()), '\0');
    for (std::size_t p = 0; p < data.size(); ++p) {
        // Past the end of the shorter content a carriage return, 13, stands in for the missing
        // byte. The casts through unsigned char keep bytes from 128 up positive where char is
        // signed.
        const int s = p < seed.size() ? static_cast<unsigned char>(seed[p]) : 13;
        const int m = p < figure.size() ? static_cast<unsigned char>(figure[p]) : 13;
        // Equal bytes give 127, and seed '3' (51) against figure '4' (52) gives 126. The result
        // fits a byte while s - m lies in -127..128. Outside that range the cast would wrap, so
        // this helper holds for pairs that Encode accepts.
        data[p] = static_cast<char>(s - m + 127);
    }
    return data;
}

// The seed name a difference file records, read as the window and kelpo-cli read it.
std::string SeedNameInHeader(const std::string& differencePath)
{
    auto input = platform::TInputFile::Open(differencePath);
    const auto header = engine::ReadPcfHeader(input);
    return header ? header->SeedName : "no header";
}

// The bytes of the blocks a run reads at a time.
constexpr std::size_t Buffer = engine::BufferBlocks * engine::BlockSize;

// Where two contents first differ, or "none"; contents of megabytes are not printed whole.
std::string Mismatch(const std::string& actual, const std::string& expected)
{
    // The form with four iterators stops at the end of the shorter content. A missing tail
    // therefore shows as a mismatch at the shorter length: "abc" against "abcd" gives "at byte 3
    // of 3 (expected 4)".
    const auto [a, e]
        = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end())
        return "none";
    return "at byte " + std::to_string(a - actual.begin()) + " of " + std::to_string(actual.size())
        + " (expected " + std::to_string(expected.size()) + ")";
}

// Encode requests put both inputs on disk, and Decode requests rely on the seed left there, so a
// test usually encodes before it decodes. GoogleTest builds a new fixture for each test, so files
// and recorded events do not carry over between tests, but they do between the runs inside one.
class ConversionTest : public ::testing::Test
{
protected:
    TTempDir Scratch;
    // Events pile up over the runs of a test, so a test that compares them after several runs
    // clears them first. DuringRun is a hook called in mid-run with the percentage reached.
    TFakeRunProgress Progress;

    // Writes the two inputs at once but merely names the difference file. A second call in the
    // same test overwrites seed.obj and figure.obj, which undoes whatever a case did to them,
    // while a changed name in the returned request needs its own file.
    engine::TRunRequest EncodeRequest(const std::string& seed, const std::string& figure,
        const std::string& difference = "figure.pcf") const
    {
        engine::TRunRequest request;
        request.EncodeMode = true;
        request.SeedFile = Scratch.Write("seed.obj", seed);
        request.NewFile = Scratch.Write("figure.obj", figure);
        request.DiffFile = Scratch.Path(difference);
        return request;
    }

    // Writes nothing: seed.obj must already be in Scratch from an earlier EncodeRequest or Write.
    // SeedFile and Originalseed agree here, so a test of the name check has to change one of them.
    engine::TRunRequest DecodeRequest(
        const std::string& differencePath, const std::string& rebuilt = "rebuilt.obj") const
    {
        engine::TRunRequest request;
        request.DecodeMode = true;
        request.SeedFile = Scratch.Path("seed.obj");
        request.DiffFile = differencePath;
        request.NewFile = Scratch.Path(rebuilt);
        request.Originalseed = "seed.obj";
        return request;
    }

    // Turns a thrown TFailure into its text, so a test can compare it in one line. WrongSeed and
    // NotADifferenceFile are returned, not thrown, and so come out as "no failure". Exceptions of
    // other types pass through and fail the test.
    std::string FailureText(const engine::TRunRequest& request)
    {
        try {
            engine::RunConversion(request, Progress);
        } catch (const platform::TFailure& failure) {
            return failure.what();
        }
        return "no failure";
    }
};

} // namespace

TEST_F(ConversionTest, RoundTripsKeepTheFormatsLengths)
{
    struct TCase
    {
        const char* Label;
        std::size_t SeedLength;
        std::size_t FigureLength;
        bool Identical;
        // Counts the blocks of the figure, a started one included, whatever the length of the
        // seed: 12000 bytes make 2 blocks and an empty figure makes 0.
        int BlockCount;
        // At least the figure's length in each case below, which the subtraction in the last check
        // of the loop needs, since an unsigned difference would wrap.
        std::size_t DecodedLength;
    };
    // A decoded figure shorter than its seed ends in carriage returns up to the seed's length or
    // the end of the figure's last block, whichever is shorter.
    const TCase cases[] = {
        { "identical files", 15000, 15000, true, 2, 15000 },
        { "both empty", 0, 0, false, 0, 0 },
        { "empty figure", 5000, 0, false, 0, 0 },
        { "empty seed", 0, 7000, false, 1, 7000 },
        { "figure 2.5 blocks, seed 0.5", 5000, 25000, false, 3, 25000 },
        { "figure 0.5 blocks, seed 2.5", 25000, 5000, false, 1, 10000 },
        { "figure 1.2 blocks, seed 3", 30000, 12000, false, 2, 20000 },
        { "figure 0.5 blocks, seed 0.7", 7000, 5000, false, 1, 7000 },
        { "exactly one block", 10000, 10000, false, 1, 10000 },
        { "one byte past a block", 10000, 10001, false, 2, 10001 },
        // The run reads and writes a buffer of blocks at a time: lengths at a buffer's end, and
        // over several buffers.
        { "exactly one buffer", Buffer, Buffer, false, engine::BufferBlocks, Buffer },
        { "one byte past a buffer", Buffer + 1, Buffer + 1, false, engine::BufferBlocks + 1,
            Buffer + 1 },
        { "figure 150 blocks, seed 50.5", 505000, 1500000, false, 150, 1500000 },
        { "figure 0.5 blocks, seed 250", 2500000, 5000, false, 1, 10000 },
        { "figure 120.1 blocks, seed 300", 3000000, 1201000, false, 121, 1210000 },
    };
    // Each pass reuses the same file names, so the runs also replace the difference file and the
    // rebuilt figure of the pass before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string seed = Text(c.SeedLength, 1);
        const std::string figure = c.Identical ? seed : Text(c.FigureLength, 2);

        const auto encode = EncodeRequest(seed, figure);
        engine::RunConversion(encode, Progress);
        const std::string difference = TTempDir::Read(encode.DiffFile);
        const int headerLength = engine::PcfHeaderLength("seed.obj");
        // A fatal check, because substr throws when it starts past the end and the header bytes
        // are indexed directly below.
        ASSERT_GE(difference.size(), static_cast<std::size_t>(headerLength));
        // Bytes 6 to 9 hold the block count as four decimal digits, stored as the values 0 to 9
        // and not as characters: 121 blocks are 0, 1, 2, 1. The seed's name starts at byte 56 and
        // ends with a carriage return.
        EXPECT_EQ(difference[6] * 1000 + difference[7] * 100 + difference[8] * 10 + difference[9],
            c.BlockCount);
        EXPECT_EQ(difference.substr(56, 9), "seed.obj\r");
        const std::string data = difference.substr(headerLength);
        EXPECT_EQ(Mismatch(data, ExpectedData(seed, figure)), "none");
        if (c.Identical) {
            // A difference of nothing is 127, or 0x7F, at each byte. The literal does not depend
            // on the arithmetic in ExpectedData.
            EXPECT_EQ(data, std::string(seed.size(), '\x7F'));
        }

        engine::RunConversion(DecodeRequest(encode.DiffFile), Progress);
        const std::string rebuilt = TTempDir::Read(Scratch.Path("rebuilt.obj"));
        // Fatal for the same reason as above: a rebuilt file shorter than the figure would make
        // the substr calls below throw.
        ASSERT_EQ(rebuilt.size(), c.DecodedLength);
        EXPECT_EQ(Mismatch(rebuilt.substr(0, figure.size()), figure), "none");
        // What follows the figure must be carriage returns. With a seed of 30000 and a figure of
        // 12000 the rebuilt file ends with its second block at 20000, so 8000 of them follow.
        EXPECT_EQ(Mismatch(rebuilt.substr(figure.size()),
                      std::string(c.DecodedLength - figure.size(), '\r')),
            "none");
    }
}

TEST_F(ConversionTest, ThreeBlockRunReportsProgressThenCompletes)
{
    // The figure's 25000 bytes make three blocks, the last one half full. The percentages are k *
    // 100 / 3 in whole numbers: 33, 66 and 100.
    EXPECT_EQ(engine::RunConversion(EncodeRequest(Text(30000, 1), Text(25000, 2)), Progress),
        engine::TRunOutcome::Completed);
    EXPECT_EQ(Progress.Events,
        (TEvents{ "begins", "show-progress", "progress 33", "progress 66", "progress 100",
            "hide-progress" }));
}

TEST_F(ConversionTest, ProgressMovesWithEveryBlockAcrossBuffers)
{
    constexpr int blocks = 250;
    // The figure is one byte short of 250 full blocks, so the last block is partial and must still
    // count as one.
    engine::RunConversion(
        EncodeRequest(Text(blocks * 10000, 1), Text(blocks * 10000 - 1, 2)), Progress);
    // One event is expected per block even when the percentage stands still: blocks 1 and 2 both
    // report 0 and block 3 reports 1. A run that reported once per buffer, or just on a change,
    // would fail here.
    TEvents expected{ "begins", "show-progress" };
    for (int k = 1; k <= blocks; ++k)
        expected.push_back("progress " + std::to_string(k * 100 / blocks));
    expected.push_back("hide-progress");
    EXPECT_EQ(Progress.Events, expected);
}

TEST_F(ConversionTest, RangeRuleHoldsAtItsEdgesAnywhereInARun)
{
    struct TPair
    {
        int First;
        int Second;
    };
    // A pair is out of range when the second exceeds the first by more than 127, or the first
    // exceeds the second by more than 128: these pairs lie on either side of both edges.
    const TPair inRange[] = { { 0, 127 }, { 1, 128 }, { 127, 254 }, { 128, 255 }, { 128, 0 },
        { 129, 1 }, { 254, 126 }, { 255, 127 }, { 255, 255 }, { 0, 0 } };
    // Each pair leaves 0..255 after the 127 is added: 0 against 128 gives -1, and 129 against 0
    // gives 256. Their neighbours above, 0 against 127 and 128 against 0, give exactly 0 and 255.
    const TPair outOfRange[] = { { 0, 128 }, { 0, 255 }, { 1, 129 }, { 127, 255 }, { 129, 0 },
        { 254, 125 }, { 255, 126 }, { 255, 0 } };

    std::string seed = Text(20000, 4);
    // With the figure equal to the seed, the bytes outside the planted pairs differ by nothing, so
    // an error can come from the pairs alone.
    std::string figure = seed;
    // The ten pairs go to bytes 0, 1999, 3998 and on to 17991, which spreads them over both
    // blocks. As 1999 leaves 15 when divided by 16, each pair also lands at another offset within
    // a group of 16.
    for (std::size_t j = 0; j < std::size(inRange); ++j) {
        seed[j * 1999] = static_cast<char>(inRange[j].First);
        figure[j * 1999] = static_cast<char>(inRange[j].Second);
    }
    const auto request = EncodeRequest(seed, figure, "in-range.pcf");
    engine::RunConversion(request, Progress);
    EXPECT_EQ(Mismatch(TTempDir::Read(request.DiffFile).substr(engine::PcfHeaderLength("seed.obj")),
                  ExpectedData(seed, figure)),
        "none");

    // The first and last byte of a block, one inside a group of 16, the last byte of the run's
    // first buffer, and the first byte after it.
    const std::size_t positions[] = { 0, 9999, 10013, Buffer - 1, Buffer };
    for (const std::size_t position : positions) {
        for (const auto& pair : outOfRange) {
            SCOPED_TRACE("byte " + std::to_string(position) + ": " + std::to_string(pair.First)
                + " against " + std::to_string(pair.Second));
            // The contents end with the planted byte, so nothing before it fails and nothing
            // follows it. At position 9999 that is the end of a full block, and at Buffer it is a
            // lone byte after a whole buffer has converted.
            std::string edgeSeed = Text(position + 1, 4);
            std::string edgeFigure = edgeSeed;
            edgeSeed[position] = static_cast<char>(pair.First);
            edgeFigure[position] = static_cast<char>(pair.Second);
            const auto failing = EncodeRequest(edgeSeed, edgeFigure);
            EXPECT_EQ(FailureText(failing), "Range check error");
            // Each of these runs fails, so no pass leaves a figure.pcf that could mislead the next
            // one.
            EXPECT_FALSE(std::filesystem::exists(failing.DiffFile));
        }
    }
}

TEST_F(ConversionTest, SeedNameCheckIsExactCaseSensitiveAndIgnoresTheFolder)
{
    // The inputs are of equal length and shorter than a block, so a rebuilt file holds the figure
    // without added carriage returns.
    const auto encode = EncodeRequest("v 1 2 3\n", "v 1 2 4\n");
    engine::RunConversion(encode, Progress);
    Scratch.Write("elsewhere/seed.obj", "v 1 2 3\n");
    Scratch.Write("Seed.obj", "v 1 2 3\n");

    struct TCase
    {
        const char* SeedFile;
        bool Accepted;
    };
    // No seed.obj.bak is written. The expected WrongSeed, where a missing file would give "File
    // not found", shows that the name is judged before the seed is opened.
    const TCase cases[] = {
        { "elsewhere/seed.obj", true },
        { "Seed.obj", false },
        { "seed.obj.bak", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SeedFile);
        // Clears the events of the Encode and of the pass before, as a refused run must leave the
        // list empty.
        Progress.Events.clear();
        auto decode = DecodeRequest(encode.DiffFile);
        decode.SeedFile = Scratch.Path(c.SeedFile);
        // The accepted case leaves a rebuilt.obj, which would spoil the check that a refused run
        // created nothing.
        std::filesystem::remove(decode.NewFile);
        const engine::TRunOutcome outcome = engine::RunConversion(decode, Progress);
        if (c.Accepted) {
            EXPECT_EQ(outcome, engine::TRunOutcome::Completed);
            EXPECT_EQ(TTempDir::Read(decode.NewFile), "v 1 2 4\n");
        } else {
            EXPECT_EQ(outcome, engine::TRunOutcome::WrongSeed);
            // Not even "begins" is recorded, unlike a file with a wrong signature, which is found
            // out after the run has begun.
            EXPECT_EQ(Progress.Events, TEvents{}) << "a run began against the wrong seed";
            EXPECT_FALSE(std::filesystem::exists(decode.NewFile)) << "a file was touched";
        }
    }
}

// Decoded in a locale of another code page than the one it was made in: Decode reads the
// recorded bytes in every code page, whoever decodes.
TEST_F(ConversionTest, SeedNameIsRecordedInTheUsersCodePageAndAcceptsItsSeedsAtDecode)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        // A name the file system cannot hold is skipped, since the seed could not be created under
        // it.
        if (!FileSystemHolds(c.FileName))
            continue;
        // A directory of its own for each case keeps the seeds of one case from meeting names left
        // by another.
        TTempDir scratch;
        engine::TRunRequest encode;
        encode.EncodeMode = true;
        // The seed lies in a subfolder, and the bytes checked at offset 56 must be its bare name.
        encode.SeedFile = scratch.Write("models/" + c.FileName, "v 1 2 3\n");
        encode.NewFile = scratch.Write("figure.obj", "v 1 2 4\n");
        encode.DiffFile = scratch.Path("figure.pcf");
        {
            // The locale is held for this block alone, so that Encode runs in it and Decode does
            // not. A locale that could not be put into effect skips the case, because the recorded
            // bytes depend on it.
            const TUserLocale user(c.Locale);
            if (!user.InEffect())
                continue;
            engine::RunConversion(encode, Progress);
        }
        // Two bytes more than the name are compared, so a name recorded too long or without its
        // end marks does not pass.
        EXPECT_EQ(TTempDir::Read(encode.DiffFile).substr(56, c.Recorded.size() + 2),
            c.Recorded + "\r\x1A");

        // Cases made in the Western locale are decoded under a Japanese one and the others under
        // the Western one, so maker and reader differ in each case.
        const TUserLocale decoder(c.Locale == WesternLocale ? "ja_JP.UTF-8" : WesternLocale);
        for (const bool accepted : { true, false }) {
            for (const auto& name : accepted ? c.Accepted : c.Refused) {
                SCOPED_TRACE(name);
                if (!FileSystemHolds(name))
                    continue;
                Progress.Events.clear();
                engine::TRunRequest decode;
                decode.DecodeMode = true;
                // Accepted and refused names get the same content as the seed that was encoded, so
                // the name alone decides the outcome.
                decode.SeedFile = scratch.Write("seeds/" + name, "v 1 2 3\n");
                decode.DiffFile = encode.DiffFile;
                decode.NewFile = scratch.Path("rebuilt.obj");
                // The name comes from the header as a front end would read it, not from
                // c.Recorded, so reading the header is part of what is tested.
                decode.Originalseed = SeedNameInHeader(encode.DiffFile);
                // An accepted name before this one has written rebuilt.obj, and a refused one must
                // be seen to write nothing.
                std::filesystem::remove(decode.NewFile);
                const engine::TRunOutcome outcome = engine::RunConversion(decode, Progress);
                if (accepted) {
                    EXPECT_EQ(outcome, engine::TRunOutcome::Completed);
                    EXPECT_EQ(TTempDir::Read(decode.NewFile), "v 1 2 4\n");
                } else {
                    EXPECT_EQ(outcome, engine::TRunOutcome::WrongSeed);
                    EXPECT_EQ(Progress.Events, TEvents{});
                    EXPECT_FALSE(std::filesystem::exists(decode.NewFile));
                }
            }
        }
    }
}

// As kelpo-cli asks for a difference file meant for machines of another language, whatever the
// user's own code page.
TEST_F(ConversionTest, SeedNameIsRecordedInTheCodePageTheRequestNames)
{
    // One locale stays for the whole test while the requested code page changes with the case. If
    // Encode went by the user's locale, names of other languages would not come out as the
    // recorded bytes.
    const TUserLocale user("ru_RU.UTF-8");
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        if (!FileSystemHolds(c.FileName))
            continue;
        TTempDir scratch;
        engine::TRunRequest encode;
        encode.EncodeMode = true;
        encode.SeedFile = scratch.Write(c.FileName, "v 1 2 3\n");
        encode.NewFile = scratch.Write("figure.obj", "v 1 2 4\n");
        encode.DiffFile = scratch.Path("figure.pcf");
        // The code page is set on the request itself, which must win over the locale of the user
        // above.
        encode.SeedNameCodePage = platform::AnsiCodePageOfLocale(c.Locale);
        engine::RunConversion(encode, Progress);
        EXPECT_EQ(TTempDir::Read(encode.DiffFile).substr(56, c.Recorded.size() + 2),
            c.Recorded + "\r\x1A");
    }
}

TEST_F(ConversionTest, DifferenceFilesMadeInEveryCodePageDecodeAgainstTheUtf8NamedSeed)
{
    for (const auto& c : SeedNameCases) {
        SCOPED_TRACE(c.Label);
        if (!FileSystemHolds(c.FileName))
            continue;
        TTempDir scratch;
        // The header is built from the recorded bytes and not by Encode, so a mistake shared by
        // Encode and Decode cannot cancel itself out.
        const std::string handMade = scratch.Write("hand-made.pcf", HandMadeDifference(c.Recorded));
        engine::TRunRequest decode;
        decode.DecodeMode = true;
        // The seed carries its name in UTF-8 while the header holds the bytes of a code page.
        // Decode has to match the two, and this test sets no locale to help it.
        decode.SeedFile = scratch.Write(c.FileName, WindowsSeedContent);
        decode.DiffFile = handMade;
        decode.NewFile = scratch.Path("rebuilt.obj");
        decode.Originalseed = SeedNameInHeader(handMade);
        EXPECT_EQ(engine::RunConversion(decode, Progress), engine::TRunOutcome::Completed);
        EXPECT_EQ(TTempDir::Read(decode.NewFile), WindowsFigureContent);
    }
}

TEST_F(ConversionTest, WindowsDifferenceFileDecodesAgainstTheUtf8NamedSeed)
{
    // The second half of the test needs this locale: Encode records the name in the user's code
    // page when the request names none, and the ö must become the same byte as in the Windows
    // file.
    const TUserLocale user(WesternLocale);
    const std::string seed = Scratch.Write("Röbot.obj", WindowsSeedContent);
    const std::string figure = Scratch.Write("figure.obj", WindowsFigureContent);
    const std::string windowsMade = Scratch.Write("windows.pcf", WindowsDifference());

    engine::TRunRequest decode;
    decode.DecodeMode = true;
    decode.SeedFile = seed;
    decode.DiffFile = windowsMade;
    decode.NewFile = Scratch.Path("rebuilt.obj");
    decode.Originalseed = SeedNameInHeader(windowsMade);
    EXPECT_EQ(engine::RunConversion(decode, Progress), engine::TRunOutcome::Completed);
    EXPECT_EQ(TTempDir::Read(decode.NewFile), WindowsFigureContent);

    // Made here, the same difference file is byte for byte the one made on Windows.
    engine::TRunRequest encode;
    encode.EncodeMode = true;
    encode.SeedFile = seed;
    encode.NewFile = figure;
    encode.DiffFile = Scratch.Path("here.pcf");
    engine::RunConversion(encode, Progress);
    // Compares the whole file, header included, so a change to any header field that Encode writes
    // shows up here as well as one in the data.
    EXPECT_EQ(TTempDir::Read(encode.DiffFile), WindowsDifference());
}

TEST_F(ConversionTest, RangeFailuresLeaveAnExistingTargetUnchanged)
{
    struct TCase
    {
        const char* Label;
        std::string Seed;
        std::string Figure;
    };
    // Each failure lies in the second block, after a first block that converts.
    const std::string block = Text(10000, 3);
    // The three results just miss a byte: 233 - 97 + 127 is 263, 13 - 141 + 127 is -1, and 142 -
    // 13 + 127 is 256. In the last two, the 13 stands in for the content that has already ended.
    const TCase cases[] = {
        { "seed 233 against figure 97", block + "\xE9", block + "a" },
        { "figure byte 141 past the seed's end", block, block + "\x8D" },
        { "seed byte 142 past the figure's end", block + "\x8E", block },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const auto request = EncodeRequest(c.Seed, c.Figure);
        // Puts the earlier file at the target path before the run. The first block converts before
        // the failure, so output written straight to that path would show as damage.
        Scratch.Write("figure.pcf", "the user's earlier file");
        EXPECT_EQ(FailureText(request), "Range check error");
        EXPECT_EQ(TTempDir::Read(request.DiffFile), "the user's earlier file");
        // No leftover with .tmp in its name may remain beside the target.
        EXPECT_EQ(Scratch.Listing().find(".tmp"), std::string::npos) << Scratch.Listing();
    }
}

TEST_F(ConversionTest, WrongSignatureEndsDecodeWithNoticeAndNoOutput)
{
    Scratch.Write("seed.obj", "v 1 2 3\n");
    // The signature differs from the real PCF1.0 in a single character.
    const std::string difference = Scratch.Write("figure.pcf", "PCF1.1 is not our format\r");
    const std::string existing = Scratch.Write("rebuilt.obj", "the user's earlier file");
    EXPECT_EQ(engine::RunConversion(DecodeRequest(difference), Progress),
        engine::TRunOutcome::NotADifferenceFile);
    // The run begins but progress is not shown, so the signature is judged between those two
    // steps.
    EXPECT_EQ(Progress.Events, (TEvents{ "begins" }));
    EXPECT_EQ(TTempDir::Read(existing), "the user's earlier file");

    Progress.Events.clear();
    // The same refusal with no file at the target: the run above must not alter a file and this
    // one must not create one.
    engine::RunConversion(DecodeRequest(difference, "new.obj"), Progress);
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("new.obj")));
}

TEST_F(ConversionTest, RunTellsHowItEnded)
{
    const auto encode = EncodeRequest(Text(15000, 1), Text(12000, 2));
    EXPECT_EQ(engine::RunConversion(encode, Progress), engine::TRunOutcome::Completed);
    EXPECT_EQ(engine::RunConversion(DecodeRequest(encode.DiffFile), Progress),
        engine::TRunOutcome::Completed);
    auto otherSeed = DecodeRequest(encode.DiffFile);
    // The seed file still has the right name here. What disagrees is the name the request claims
    // was recorded.
    otherSeed.Originalseed = "other.obj";
    EXPECT_EQ(engine::RunConversion(otherSeed, Progress), engine::TRunOutcome::WrongSeed);
    const std::string notADifference = Scratch.Write("other.pcf", "PCF1.1 is not our format\r");
    EXPECT_EQ(engine::RunConversion(DecodeRequest(notADifference, "new.obj"), Progress),
        engine::TRunOutcome::NotADifferenceFile);

    auto renamedSeed = DecodeRequest(encode.DiffFile, "again.obj");
    // The seed has the right content under another name, and Originalseed still matches the
    // header. RunDecode gets the difference file already open and has to compare the header with
    // the name of SeedFile.
    renamedSeed.SeedFile = Scratch.Write("renamed.obj", Text(15000, 1));
    EXPECT_EQ(engine::RunDecode(
                  renamedSeed, engine::OpenDifferenceFile(encode.DiffFile).value(), Progress),
        engine::TRunOutcome::WrongSeed);
}

TEST_F(ConversionTest, TruncatedDifferenceFileIsReadBeyondEndOfFile)
{
    // The figure makes 250 blocks, the last of which starts 2490000 bytes after the header. The
    // lengths below are measured against that.
    const auto encode = EncodeRequest(Text(5000, 1), Text(2500000, 2));
    engine::RunConversion(encode, Progress);
    const std::string whole = TTempDir::Read(encode.DiffFile);
    const std::size_t header = engine::PcfHeaderLength("seed.obj");

    struct TCase
    {
        const char* Label;
        std::size_t Length;
    };
    // In each of these cuts the file ends before the last block has a single byte, whether the cut
    // falls in the header, in an earlier block or on a border.
    const TCase cases[] = {
        { "header only", header },
        { "inside the first block", header + 9999 },
        { "nothing past the first buffer", header + Buffer },
        { "inside the block after it", header + Buffer + 1 },
        { "nothing of the last block", header + 2490000 },
        { "inside the header", header - 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string cut = Scratch.Write("cut.pcf", whole.substr(0, c.Length));
        EXPECT_EQ(FailureText(DecodeRequest(cut)), "Read beyond end of file");
        // Holds on each pass because none of these runs completes. The run after the loop does
        // create rebuilt.obj, so it has to stay last.
        EXPECT_FALSE(std::filesystem::exists(Scratch.Path("rebuilt.obj")));
    }

    // One byte of the last block is enough: the run completes with the 249 blocks before it and
    // that byte, 2490001 bytes in all, though the header counts 250 blocks.
    const std::string lastByteOnly = Scratch.Write("short.pcf", whole.substr(0, header + 2490001));
    engine::RunConversion(DecodeRequest(lastByteOnly), Progress);
    EXPECT_EQ(TTempDir::Read(Scratch.Path("rebuilt.obj")).size(), 2490001u);
}

TEST_F(ConversionTest, FailuresAreFoundInBlockOrder)
{
    // Both inputs have 250 blocks. The last case cuts in block 2 * BufferBlocks + 10, so a larger
    // BufferBlocks may call for longer inputs here, or the cut would fall past the end.
    const auto encode = EncodeRequest(Text(2500000, 1), Text(2500000, 2));
    engine::RunConversion(encode, Progress);
    const std::string whole = TTempDir::Read(encode.DiffFile);
    const std::size_t header = engine::PcfHeaderLength("seed.obj");

    struct TCase
    {
        int RangeBlock; // holds a difference byte that leaves 0..255 against the seed
        int CutBlock; // the file ends inside it
        const char* Text;
    };
    // Whichever block comes first decides; within one block the cut file is reported.
    const TCase cases[] = {
        { 2, 2, "Read beyond end of file" },
        { engine::BufferBlocks + 1, engine::BufferBlocks + 1, "Read beyond end of file" },
        { 1, 3, "Range check error" },
        { engine::BufferBlocks, engine::BufferBlocks + 1, "Range check error" },
        { engine::BufferBlocks - 1, 2 * engine::BufferBlocks + 10, "Range check error" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("range error in block " + std::to_string(c.RangeBlock) + ", cut in block "
            + std::to_string(c.CutBlock));
        // Blocks count from 1, and the file ends halfway through CutBlock. The bad byte goes to
        // offset 4321 of its block, so it is still in the file when both fall in one block. For
        // blocks 1 and 3 the file keeps 25000 data bytes and the bad one is number 4321, so the
        // range error comes first.
        std::string damaged = whole.substr(0, header + (c.CutBlock - 1) * 10000 + 5000);
        // A printable seed byte minus 255 plus 127 is below 0.
        damaged[header + (c.RangeBlock - 1) * 10000 + 4321] = '\xFF';
        const std::string difference = Scratch.Write("damaged.pcf", damaged);
        EXPECT_EQ(FailureText(DecodeRequest(difference)), c.Text);
        EXPECT_FALSE(std::filesystem::exists(Scratch.Path("rebuilt.obj")));
    }
}

TEST_F(ConversionTest, RunNeverPutsItsOutputInPlaceOfOneOfItsInputs)
{
    const auto encode = EncodeRequest(Text(5000, 1), Text(6000, 2));
    engine::RunConversion(encode, Progress);
    // A hard link gives the figure a second name with nothing in common in the path. A comparison
    // of path strings would miss it, as it would miss "./seed.obj" below.
    std::filesystem::create_hard_link(encode.NewFile, Scratch.Path("figure-link.obj"));
    struct TCase
    {
        engine::TRunRequest Request;
        const char* Text;
    };
    // The requests start as copies of working ones and change just the output, so the collision is
    // the sole cause of failure.
    auto encodeOntoSeed = encode;
    encodeOntoSeed.DiffFile = Scratch.Path("./seed.obj");
    auto encodeOntoFigure = encode;
    encodeOntoFigure.DiffFile = Scratch.Path("figure-link.obj");
    // The window derives seed.obj from seed.pcf beside the seed, and the user answered Yes.
    auto decodeOntoSeed = DecodeRequest(encode.DiffFile, "seed.obj");
    auto decodeOntoDifference = DecodeRequest(encode.DiffFile, "figure.pcf");
    const TCase cases[] = {
        { encodeOntoSeed, "Output would replace the seed" },
        { encodeOntoFigure, "Output would replace the figure" },
        { decodeOntoSeed, "Output would replace the seed" },
        { decodeOntoDifference, "Output would replace the difference file" },
    };
    // Taken after the link is made, so that the link belongs to the expected state.
    const std::string before = Scratch.Listing();
    const std::string seed = TTempDir::Read(encode.SeedFile);
    const std::string difference = TTempDir::Read(encode.DiffFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Progress.Events.clear();
        EXPECT_EQ(FailureText(c.Request), c.Text);
        EXPECT_EQ(Progress.Events, (TEvents{ "begins" }));
        EXPECT_EQ(Scratch.Listing(), before);
        // The listing shows names and not contents, so the seed and the difference file are read
        // again as well.
        EXPECT_EQ(TTempDir::Read(encode.SeedFile), seed);
        EXPECT_EQ(TTempDir::Read(encode.DiffFile), difference);
    }
}

TEST_F(ConversionTest, InputThatChangesWhileReadFailsAndLeavesNothing)
{
    // The kinds differ in what gives them away: Shrunk and Grown change the length, SavedAnew
    // keeps the length but moves the modification time, and SavedAnewTimeKept alters neither.
    enum class TChange { Shrunk, SavedAnew, SavedAnewTimeKept, Grown };
    struct TCase
    {
        const char* Label;
        bool Decode;
        const char* Changing;
        TChange Change;
        const char* Text;
    };
    const TCase cases[] = {
        { "figure shrunk at Encode", false, "figure.obj", TChange::Shrunk,
            "Read beyond end of file" },
        { "seed shrunk at Encode", false, "seed.obj", TChange::Shrunk, "Read beyond end of file" },
        { "seed shrunk at Decode", true, "seed.obj", TChange::Shrunk, "Read beyond end of file" },
        { "difference file shrunk at Decode", true, "figure.pcf", TChange::Shrunk,
            "Read beyond end of file" },
        // Rewritten to the same length: every read comes out whole, of two versions.
        { "figure saved anew at Encode", false, "figure.obj", TChange::SavedAnew,
            "File changed while it was read" },
        { "seed saved anew at Encode", false, "seed.obj", TChange::SavedAnew,
            "File changed while it was read" },
        // As `cp -p` or `rsync -t` leave it: the same length and modification time.
        { "figure saved anew with its time kept", false, "figure.obj", TChange::SavedAnewTimeKept,
            "File changed while it was read" },
        { "difference file saved anew with its time kept", true, "figure.pcf",
            TChange::SavedAnewTimeKept, "File changed while it was read" },
        { "figure grown at Encode", false, "figure.obj", TChange::Grown,
            "File changed while it was read" },
        { "difference file grown at Decode", true, "figure.pcf", TChange::Grown,
            "File changed while it was read" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // Larger than what the file layer takes from a file at once.
        const auto encode = EncodeRequest(Text(3'000'000, 1), Text(3'000'000, 2));
        // Runs in every pass, also for the Encode cases. It rebuilds figure.pcf from the inputs
        // just rewritten, so the changes of the pass before are gone.
        engine::RunConversion(encode, Progress);
        auto request = c.Decode ? DecodeRequest(encode.DiffFile) : encode;
        // A new name keeps figure.pcf out of the way, so output left by the failed run would show
        // in the listing.
        if (!c.Decode)
            request.DiffFile = Scratch.Path("new.pcf");
        const std::string before = Scratch.Listing();
        const std::string changing = Scratch.Path(c.Changing);
        bool changed = false;
        // Called from inside the run as progress is reported, when part of the input has already
        // been read and the rest is still to come.
        Progress.DuringRun = [&](int) {
            // std::exchange returns the old value and sets the flag, so the first call makes the
            // change and later calls return. Without it a growing file would grow again with each
            // block.
            if (std::exchange(changed, true))
                return;
            // Read before the file is touched, since each kind of rewrite sets a new time.
            const auto modified = std::filesystem::last_write_time(changing);
            switch (c.Change) {
            case TChange::Shrunk:
                std::filesystem::resize_file(changing, 20000);
                break;
            case TChange::SavedAnew:
                Scratch.Write(c.Changing, Text(std::filesystem::file_size(changing), 7));
                // Ten seconds ahead, so the new time differs from the old one even where the file
                // system keeps coarse times.
                std::filesystem::last_write_time(changing, modified + std::chrono::seconds(10));
                break;
            case TChange::SavedAnewTimeKept:
                Scratch.Write(c.Changing, Text(std::filesystem::file_size(changing), 7));
                // Puts the old time back after the write. Length and modification time now both
                // match the first version, so the run has to notice the change by something else.
                std::filesystem::last_write_time(changing, modified);
                break;
            case TChange::Grown:
                // The temporary stream is closed at the end of the statement, so the bytes are in
                // the file before the run goes on.
                std::ofstream(changing, std::ios::app) << "appended";
                break;
            }
        };
        EXPECT_EQ(FailureText(request), c.Text);
        // The hook refers to variables of this pass. Left in place, it would be called by the
        // Encode of the next pass after they are gone.
        Progress.DuringRun = nullptr;
        EXPECT_EQ(Scratch.Listing(), before);
    }
}

TEST_F(ConversionTest, EncodeRefusesADifferenceFileDecodeCouldNotRead)
{
    // Sparse zeros: no byte is out of range, and the refusal comes before any is read.
    const std::int64_t size = INT32_MAX - engine::PcfHeaderLength("seed.obj") + 1;
    // The inputs are created empty and then extended, which avoids building two gigabytes in
    // memory. Each is below the limit alone, but header and data together come to INT32_MAX + 1.
    const auto request = EncodeRequest("", "");
    std::filesystem::resize_file(request.SeedFile, size);
    std::filesystem::resize_file(request.NewFile, size);
    const std::string before = Scratch.Listing();
    EXPECT_EQ(FailureText(request), "Range check error");
    EXPECT_EQ(Scratch.Listing(), before);
}

TEST_F(ConversionTest, DecodeOfAnOpenDifferenceFileReadsItThroughThatOpen)
{
    const std::string figure = Text(30000, 2);
    const auto encode = EncodeRequest(Text(20000, 1), figure);
    engine::RunConversion(encode, Progress);
    // Reads the header and keeps the file open. The run further down is given this object and not
    // a path.
    auto difference = engine::OpenDifferenceFile(encode.DiffFile);
    ASSERT_TRUE(difference) << "a difference file";
    EXPECT_EQ(difference->Header.SeedName, "seed.obj");
#ifndef _WIN32
    // Another difference file takes its name: what the run reads is still the one it opened.
    // (Windows replaces no file that is open.)
    Scratch.Write("other.obj", Text(20000, 3));
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, at which a plain literal would end. The digits 0, 0, 0, 1
    // claim one block and the name is other.obj, so a run that opened the path again would meet
    // another seed name.
    Scratch.Write("other.pcf", "PCF1.0\0\0\0\1Another tool.\rother.obj\r\x1A"s);
    std::filesystem::rename(Scratch.Path("other.pcf"), encode.DiffFile);
#endif

    const auto request = DecodeRequest(encode.DiffFile);
    // The open file is moved into the run, so difference must not be used afterwards.
    EXPECT_EQ(engine::RunDecode(request, std::move(*difference), Progress),
        engine::TRunOutcome::Completed);
    EXPECT_EQ(Mismatch(TTempDir::Read(request.NewFile), figure), "none");

    // The seed is checked against the name the open file records, whatever the request says.
    auto byFirst = EncodeRequest(Text(20000, 1), figure, "first.pcf");
    // The header will record first.obj, while seed.obj with the same content stays on disk for the
    // Decode below.
    byFirst.SeedFile = Scratch.Write("first.obj", Text(20000, 1));
    engine::RunConversion(byFirst, Progress);
    auto wrongSeed = DecodeRequest(byFirst.DiffFile, "again.obj");
    // The request agrees with itself, as SeedFile and Originalseed both say seed.obj. WrongSeed
    // can therefore come from nothing but the header of the open file.
    wrongSeed.Originalseed = "seed.obj";
    EXPECT_EQ(engine::RunDecode(
                  wrongSeed, engine::OpenDifferenceFile(byFirst.DiffFile).value(), Progress),
        engine::TRunOutcome::WrongSeed);
    EXPECT_FALSE(std::filesystem::exists(Scratch.Path("again.obj")));
}

TEST_F(ConversionTest, TargetThatAppearsDuringTheRunIsKeptUnlessReplacingWasAllowed)
{
    auto request = EncodeRequest(Text(30000, 1), Text(30000, 2));
    // Three blocks report 33, 66 and 100, so the other file appears once, after the first block.
    // The target does not exist when the run starts, so a check made at the start alone would miss
    // it.
    Progress.DuringRun = [&](int percent) {
        if (percent == 33)
            Scratch.Write("figure.pcf", "another run's file");
    };
    request.ExistingOutput = platform::TExistingTarget::Keep;
    EXPECT_EQ(FailureText(request), "File already exists");
    EXPECT_EQ(TTempDir::Read(request.DiffFile), "another run's file");
    // Compares the length of the listing, which does not depend on the order of the names. An
    // extra leftover would make it longer.
    EXPECT_EQ(Scratch.Listing().size(), std::string("seed.obj figure.obj figure.pcf ").size());

    ::unlink(request.DiffFile.c_str());
    // The hook is still set, so the other file appears again in mid-run, and this time the
    // finished output takes its place.
    request.ExistingOutput = platform::TExistingTarget::Replace;
    engine::RunConversion(request, Progress);
    EXPECT_EQ(TTempDir::Read(request.DiffFile).substr(0, 6), "PCF1.0");
}

TEST_F(ConversionTest, FileFailuresNameTheCondition)
{
    const auto valid = EncodeRequest("v 1 2 3\n", "v 1 2 4\n");
    struct TCase
    {
        const char* Label;
        engine::TRunRequest Request;
        const char* Text;
    };
    // Each request is a copy of the valid one with a single path changed, so one condition is
    // tested at a time.
    auto missingSeed = valid;
    missingSeed.SeedFile = Scratch.Path("absent.obj");
    auto missingFigure = valid;
    missingFigure.NewFile = Scratch.Path("absent.obj");
    auto missingFolder = valid;
    missingFolder.DiffFile = Scratch.Path("no-folder/figure.pcf");
    auto missingDifference = DecodeRequest(Scratch.Path("absent.pcf"));
    // A missing folder for the output is "Invalid filename", while a missing input is "File not
    // found".
    const TCase cases[] = {
        { "missing seed", missingSeed, "File not found" },
        { "missing figure", missingFigure, "File not found" },
        { "missing difference file", missingDifference, "File not found" },
        { "missing output folder", missingFolder, "Invalid filename" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Progress.Events.clear();
        EXPECT_EQ(FailureText(c.Request), c.Text);
        EXPECT_EQ(Progress.Events, (TEvents{ "begins" })) << "the run went on after the failure";
    }
}

TEST_F(ConversionTest, InputBeyondTwoGibibytesFailsBeforeAnythingIsWritten)
{
    const auto request = EncodeRequest("v 1 2 3\n", "");
    // 2147483648 is one more than a signed 32-bit length can hold. The file is extended and not
    // written, so the test stays quick.
    std::filesystem::resize_file(request.NewFile, 2147483648LL);
    const std::string existing = Scratch.Write("figure.pcf", "the user's earlier file");

    EXPECT_EQ(FailureText(request), "Range check error");
    EXPECT_EQ(TTempDir::Read(existing), "the user's earlier file");
    EXPECT_EQ(Progress.Events, (TEvents{ "begins" }));
}

#ifndef _WIN32
// These need a child process: one with fewer rights than root, or one whose files stop growing.

TEST_F(ConversionTest, ReadOnlyInputsConvert)
{
    auto encode = EncodeRequest("v 1 2 3\n", "v 1 2 4\n");
    // The child gives up its rights and still has to create its output, so the target goes into a
    // folder open to everyone. Read-only inputs then remain the one thing under test.
    std::filesystem::create_directory(Scratch.Path("shared"));
    ::chmod(Scratch.Path("shared").c_str(), 0777);
    encode.DiffFile = Scratch.Path("shared/figure.pcf");
    ::chmod(encode.SeedFile.c_str(), 0444);
    ::chmod(encode.NewFile.c_str(), 0444);
    // The lost rights stay with the child process. It uses a progress object of its own, as
    // changes to the fixture's would not reach the parent, and the parent judges by the returned
    // text and the files on disk.
    EXPECT_EQ(FailureTextInChild([&] {
        BecomeUnprivileged();
        TFakeRunProgress progress;
        engine::RunConversion(encode, progress);
    }),
        "no failure");
    EXPECT_TRUE(std::filesystem::exists(encode.DiffFile));
}

TEST_F(ConversionTest, UnreadableSeedIsFileAccessDenied)
{
    const auto request = EncodeRequest("v 1 2 3\n", "v 1 2 4\n");
    ::chmod(request.SeedFile.c_str(), 0000);
    // Root may read a file whatever its mode, so the check means something only after the child
    // has dropped its rights.
    EXPECT_EQ(FailureTextInChild([&] {
        BecomeUnprivileged();
        TFakeRunProgress progress;
        engine::RunConversion(request, progress);
    }),
        "File access denied");
}

TEST_F(ConversionTest, ShortWriteMidRunIsDiskFullAndLeavesNoOutput)
{
    const auto request = EncodeRequest(Text(600000, 1), Text(600000, 2));
    EXPECT_EQ(FailureTextInChild([&] {
        // The limit lies well below the 600000 bytes of data and is meant to fall inside a write,
        // which then comes out short. A limit exactly between two writes ends in another error, as
        // a test further down shows.
        LimitFileSize(100000);
        TFakeRunProgress progress;
        engine::RunConversion(request, progress);
    }),
        "Disk full");
    EXPECT_FALSE(std::filesystem::exists(request.DiffFile));
    EXPECT_EQ(Scratch.Listing().find(".tmp"), std::string::npos) << Scratch.Listing();
}
TEST_F(ConversionTest, SeedNameWithACarriageReturnIsRefusedBeforeAnythingIsWritten)
{
    auto request = EncodeRequest("v 1 2 3\n", "v 1 2 4\n");
    // The \r is an escape, so the name is "se", a carriage return and "ed.obj". The header ends
    // the name at a carriage return, so a reader would take it for "se".
    request.SeedFile = Scratch.Write("se\red.obj", "v 1 2 3\n");
    const std::string before = Scratch.Listing();
    EXPECT_EQ(FailureText(request), "Invalid filename");
    EXPECT_EQ(Scratch.Listing(), before);
}

TEST_F(ConversionTest, RunKilledOrStoppedByTheFileSizeLimitLeavesNothing)
{
    const auto request = EncodeRequest(Text(600000, 1), Text(600000, 2));
    const std::string before = Scratch.Listing();
    // SIGKILL cannot be caught, so no handler or destructor in the child gets to clean up. The 60
    // blocks report 50 once, after block 30. The child dies before it can return a text, hence the
    // empty string.
    EXPECT_EQ(FailureTextInChild([&] {
        platform::RemoveUnfinishedOutputOnInterrupt();
        TFakeRunProgress progress;
        progress.DuringRun = [](int percent) {
            if (percent == 50)
                ::raise(SIGKILL);
        };
        engine::RunConversion(request, progress);
    }),
        "");
    EXPECT_EQ(Scratch.Listing(), before);

    // The limit falls exactly where one write ends and the next begins, as with ulimit -f 256
    // on a run whose writes end at 256 KiB: here after the header and the first buffer of blocks.
    const rlim_t boundary = engine::PcfHeaderLength("seed.obj") + Buffer;
    // With the file exactly at the limit the next write stores nothing and fails with EFBIG, which
    // is 27 on Linux, where a write that got partly through gives "Disk full". The signal for this
    // limit ends a process by default, so a returned text also shows that the child outlived it.
    EXPECT_EQ(FailureTextInChild([&] {
        platform::RemoveUnfinishedOutputOnInterrupt();
        const rlimit limit{ boundary, boundary };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TFakeRunProgress progress;
        engine::RunConversion(request, progress);
    }),
        "I/O error 27");
    EXPECT_EQ(Scratch.Listing(), before);
}

#endif

namespace {

// Bytes in memory as a run's input, as a front end without files (the web page) gives them.
class TMemorySource final : public engine::TByteSource
{
public:
    explicit TMemorySource(std::string bytes)
        : Bytes(std::move(bytes))
    { }
    std::int32_t Size() const override { return static_cast<std::int32_t>(Bytes.size()); }
    int Read(std::span<unsigned char> buffer) override
    {
        // Gives fewer bytes than asked near the end and 0 at the end, without failing. At does not
        // pass the size, so the subtraction cannot wrap.
        const std::size_t count = std::min(buffer.size(), Bytes.size() - At);
        std::copy_n(Bytes.begin() + static_cast<std::ptrdiff_t>(At), count, buffer.begin());
        At += count;
        return static_cast<int>(count);
    }
    unsigned char ReadByte() override
    {
        // Unlike Read, a single byte has no way to report a short count, so the end is a failure
        // with the same text that files give.
        if (At == Bytes.size())
            throw platform::TFailure(platform::ReadBeyondEndText, "memory");
        return static_cast<unsigned char>(Bytes[At++]);
    }
    void Close() override { }

private:
    std::string Bytes;
    // The next byte to read. It moves forward only, so a source serves one run and a second run
    // needs a new one.
    std::size_t At = 0;
};

// Keeps what was written even when the run fails, so Bytes alone does not tell a finished result
// from a broken one. Committed does.
class TMemorySink final : public engine::TByteSink
{
public:
    // Returns a reference, so the name has to be a member and not a temporary.
    const std::string& Name() const override { return SinkName; }
    void Write(std::span<const unsigned char> bytes) override
    {
        Bytes.append(bytes.begin(), bytes.end());
    }
    void Commit() override { Committed = true; }

    std::string SinkName = "result";
    std::string Bytes;
    bool Committed = false;
};

} // namespace

TEST_F(ConversionTest, StreamsOfTheCallerGiveTheBytesFilesGive)
{
    // The pairs cover a seed longer and shorter than the figure, each side empty, a figure ending
    // inside a block, and contents that go past one buffer.
    const std::pair<std::size_t, std::size_t> lengths[] = { { 30000, 25000 }, { 5000, 27345 },
        { 0, 7000 }, { 5000, 0 }, { Buffer + 1, 3 * Buffer } };
    for (const auto& [seedLength, figureLength] : lengths) {
        SCOPED_TRACE(std::to_string(seedLength) + " and " + std::to_string(figureLength));
        const std::string seed = Text(seedLength, 3);
        const std::string figure = Text(figureLength, 4);
        auto encode = EncodeRequest(seed, figure);
        // The same request drives the file run and the stream run. With the code page fixed,
        // neither depends on the locale in which the test runs.
        encode.SeedNameCodePage = 1252;
        engine::RunConversion(encode, Progress);
        const std::string difference = TTempDir::Read(encode.DiffFile);

        TMemorySource seedStream(seed), figureStream(figure);
        TMemorySink encoded;
        // The streams go in the order seed, second input, output. The request still gives the mode
        // and the name of the seed.
        EXPECT_EQ(
            engine::RunStreamConversion(encode, Progress, { seedStream, figureStream, encoded }),
            engine::TRunOutcome::Completed);
        EXPECT_TRUE(encoded.Committed);
        EXPECT_EQ(Mismatch(encoded.Bytes, difference), "none");

        engine::RunConversion(DecodeRequest(encode.DiffFile), Progress);
        // New sources are needed because the Encode has read the first pair to its end.
        TMemorySource seedAgain(seed), differenceStream(difference);
        TMemorySink decoded;
        EXPECT_EQ(engine::RunStreamConversion(DecodeRequest(encode.DiffFile), Progress,
                      { seedAgain, differenceStream, decoded }),
            engine::TRunOutcome::Completed);
        // Compared with the file run's result and not with the figure, as the two may differ in
        // length: a seed of 30000 and a figure of 25000 rebuild to 30000 bytes.
        EXPECT_EQ(Mismatch(decoded.Bytes, TTempDir::Read(Scratch.Path("rebuilt.obj"))), "none");
    }
}

TEST_F(ConversionTest, StreamDecodeJudgesTheHeaderItReadsAndCommitsOnlyAComplete)
{
    const std::string seed = Text(25000, 5);
    const auto encode = EncodeRequest(seed, Text(26000, 6));
    engine::RunConversion(encode, Progress);
    const std::string difference = TTempDir::Read(encode.DiffFile);
    // The seed's content stays the same in all three calls. What varies is the name it goes by and
    // the bytes given as the difference file.
    const auto decode = [&](const std::string& seedName, const std::string& differenceBytes,
                            TMemorySink& result) {
        auto request = DecodeRequest(encode.DiffFile);
        request.SeedFile = Scratch.Path(seedName);
        // Matches no header, so a run that trusted the request would return WrongSeed for seed.obj
        // too, and the last call would not get as far as the missing block.
        request.Originalseed = "not what the header records";
        TMemorySource seedStream(seed), differenceStream(differenceBytes);
        return engine::RunStreamConversion(
            request, Progress, { seedStream, differenceStream, result });
    };

    TMemorySink wrongSeed, notADifference, cut;
    EXPECT_EQ(decode("other.obj", difference, wrongSeed), engine::TRunOutcome::WrongSeed);
    // The seed's own text serves as a file without the signature.
    EXPECT_EQ(decode("seed.obj", seed, notADifference), engine::TRunOutcome::NotADifferenceFile);
    try {
        // The figure's 26000 bytes leave 6000 in the third block, so the cut removes that block
        // whole. With one byte of it left, Decode would complete with a shorter result.
        decode("seed.obj", difference.substr(0, difference.size() - 6000), cut);
        // Reached only if nothing was thrown. It records the failure and lets the test go on to
        // the checks below.
        ADD_FAILURE() << "a cut difference file was decoded";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), platform::ReadBeyondEndText);
    }
    // The cut run may have written its first blocks to the sink before it failed, so the test asks
    // whether the result was committed and not whether it is empty.
    for (const TMemorySink* result : { &wrongSeed, &notADifference, &cut })
        EXPECT_FALSE(result->Committed);
}
