// The PCF header, written and read back byte for byte on real files.
#include "engine/pcf_format.h"
#include "platform/failure.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>

namespace {

// Commit comes before the read because the output object is still alive when the file is read, so
// nothing its destructor does could count. The folder is declared first and therefore outlives the
// output file.
std::string HeaderBytes(int blockCount, std::string_view seedName)
{
    TTempDir scratch;
    const std::string path = scratch.Path("header.pcf");
    auto output = platform::TOutputFile::Create(path);
    engine::WritePcfHeader(output, blockCount, seedName);
    output.Commit();
    return TTempDir::Read(path);
}

// Builds the expected bytes without the writer's help: 6 signature bytes, 4 count bytes, a
// 45-character description with its CR, the name with its CR, and a closing 0x1A. The name
// therefore starts at offset 6 + 4 + 46 = 56, which the form tests use as well.
std::string Header(std::string_view count, std::string_view seedName)
{
    return "PCF1.0" + std::string(count) + "PCF file created by Quillmesh Kelpo from Wog.\r"
        + std::string(seedName) + "\r\x1A";
}

} // namespace

TEST(PcfFormat, WriterLaysOutHeaderByteForByte)
{
    // Count is given with an explicit length of 4, because a string_view made from the literal
    // alone would stop at the first zero byte. As an example, 214749 splits into 214 (0xD6), 7, 4
    // and 9.
    struct TCase
    {
        int BlockCount;
        std::string_view Count;
    };
    // Raw count bytes, not digits; the thousands may exceed 9 (12346 blocks: 12, 3, 4, 6).
    const TCase cases[] = {
        { 0, { "\0\0\0\0", 4 } },
        { 1, { "\0\0\0\1", 4 } },
        { 2, { "\0\0\0\2", 4 } },
        { 12346, { "\x0C\x03\x04\x06", 4 } },
        { 214749, { "\xD6\x07\x04\x09", 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BlockCount);
        EXPECT_EQ(HeaderBytes(c.BlockCount, "Robot.obj"), Header(c.Count, "Robot.obj"));
    }
    // 56 bytes stand before the name; 9 for "Robot.obj", its CR and the 0x1A bring the length to
    // 67.
    EXPECT_EQ(engine::PcfHeaderLength("Robot.obj"), 67);
}

TEST(PcfFormat, WriterRefusesThousandsBeyondOneByte)
{
    TTempDir scratch;
    auto output = platform::TOutputFile::Create(scratch.Path("header.pcf"));
    try {
        // The lowest count that does not fit: its thousands are 256, while 255999 would still put
        // 255 into the first byte.
        engine::WritePcfHeader(output, 256000, "Robot.obj");
        FAIL() << "256000 blocks were written";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Range check error");
    }
}

TEST(PcfFormat, ReaderReturnsCountAndNameAndStopsAtTheData)
{
    struct TCase
    {
        const char* Label;
        std::string Bytes;
        int BlockCount;
        const char* SeedName;
    };
    // The second case has 13, which is also CR, and 10 among its count bytes: 13 * 1000 + 10 =
    // 13010. The count must therefore be taken as four bytes and not scanned for a line end. The
    // third case closes its header with '?', so the byte after the name line is skipped whatever
    // it is.
    const TCase cases[] = {
        { "written by the writer", Header({ "\0\0\0\3", 4 }, "Robot.obj") + "DATA", 3,
            "Robot.obj" },
        { "count byte 13 before the line end", Header({ "\x0D\x00\x00\x0A", 4 }, "a.obj") + "DATA",
            13010, "a.obj" },
        { "another description", std::string("PCF1.0\0\0\0\1", 10) + "made elsewhere\rs.obj\r?DATA",
            1, "s.obj" },
        { "empty name", std::string("PCF1.0\0\0\0\1", 10) + "x\r\r\x1A" + "DATA", 1, "" },
        { "name of the longest length", Header({ "\0\0\0\1", 4 }, std::string(4096, 'n')) + "DATA",
            1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        auto input = platform::TInputFile::Open(scratch.Write("d.pcf", c.Bytes));
        // No case uses this text as a name, so an announced empty name can be told from a callback
        // that never ran.
        std::string announced = "<none>";
        const auto header
            = engine::ReadPcfHeader(input, [&](const std::string& name) { announced = name; });
        ASSERT_TRUE(header.has_value());
        // A null SeedName stands for the name of 4096 characters, the longest the reader accepts.
        const std::string seedName = c.SeedName ? c.SeedName : std::string(4096, 'n');
        EXPECT_EQ(header->BlockCount, c.BlockCount);
        EXPECT_EQ(header->SeedName, seedName);
        EXPECT_EQ(announced, seedName);
        EXPECT_EQ(input.ReadByte(), 'D') << "not positioned at the first data byte";
    }
}

TEST(PcfFormat, ReaderRejectsOtherSignaturesAndNamesNoFileCanHave)
{
    // A name line that never ends would otherwise be read into memory whole.
    std::string otherVersion = Header({ "\0\0\0\1", 4 }, "a.obj");
    // Offset 5 is the last signature byte, which turns an otherwise valid header into "PCF1.1".
    otherVersion[5] = '1';
    // Refusal is an empty result and no exception. The last name is one character over the 4096
    // accepted above.
    for (const std::string& bytes :
        { otherVersion, std::string("pcf1.0 and more than enough bytes\r"),
            Header({ "\0\0\0\1", 4 }, std::string(4097, 'n')) }) {
        SCOPED_TRACE(bytes.substr(0, 6));
        TTempDir scratch;
        auto input = platform::TInputFile::Open(scratch.Write("d.pcf", bytes));
        EXPECT_FALSE(engine::ReadPcfHeader(input).has_value());
    }
}

TEST(PcfFormat, ReaderFailsAtEndOfFileInsideTheHeader)
{
    const std::string whole = Header({ "\0\0\0\1", 4 }, "Robot.obj");
    struct TCase
    {
        const char* Label;
        std::string Bytes;
        bool NameAnnounced;
    };
    // "XY" fails as a short file and is not refused as a wrong signature, so the signature's
    // length must be available before it is judged. Cutting two bytes from the whole header
    // removes the CR and the 0x1A, which leaves the name unfinished. Cutting one removes only the
    // 0x1A, so the name is announced before the read fails.
    const TCase cases[] = {
        { "empty file", "", false },
        { "shorter than the signature", "PCF1", false },
        { "shorter than a wrong signature", "XY", false },
        { "inside the count", "PCF1.0\1\2", false },
        { "description without line end", "PCF1.0\1\2\3\4no line end", false },
        { "name line without line end", whole.substr(0, whole.size() - 2), false },
        { "ends right after the name line", whole.substr(0, whole.size() - 1), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        auto input = platform::TInputFile::Open(scratch.Write("d.pcf", c.Bytes));
        bool announced = false;
        try {
            engine::ReadPcfHeader(input, [&](const std::string&) { announced = true; });
            ADD_FAILURE() << "the header was accepted";
        } catch (const platform::TFailure& failure) {
            EXPECT_STREQ(failure.what(), "Read beyond end of file");
        }
        EXPECT_EQ(announced, c.NameAnnounced);
    }
}

TEST(PcfFormat, OpenedDifferenceFileIsAtItsDataWithItsHeaderRead)
{
    TTempDir scratch;
    const std::string path
        = scratch.Write("d.pcf", Header({ "\0\0\0\2", 4 }, "Robot.obj") + "data");
    std::string announced;
    auto opened = engine::OpenDifferenceFile(
        path, [&](const std::string& seedName) { announced = seedName; });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(announced, "Robot.obj");
    EXPECT_EQ(opened->Header.SeedName, "Robot.obj");
    EXPECT_EQ(opened->Header.BlockCount, 2);
    EXPECT_EQ(opened->Input.ReadByte(), 'd');

    const std::string other = scratch.Write("other.pcf", "pcf1.0 and more than enough bytes\r");
    EXPECT_FALSE(engine::OpenDifferenceFile(other).has_value());
}

TEST(PcfFormat, DifferenceFileBeyondTheReadableSizeFailsBeforeItsSignatureIsJudged)
{
    TTempDir scratch;
    const std::string path = scratch.Write("huge.pcf", "not even a signature");
    // The size becomes 2147483648, one above INT32_MAX; the 64-bit operand keeps the addition from
    // overflowing int. As the content has no valid signature, an empty result instead of the
    // exception would show that the signature was judged first.
    std::filesystem::resize_file(FileSystemPath(path), std::int64_t{ INT32_MAX } + 1);
    try {
        engine::OpenDifferenceFile(path);
        ADD_FAILURE() << "the file was opened";
    } catch (const platform::TFailure& failure) {
        EXPECT_STREQ(failure.what(), "Range check error");
    }
}
