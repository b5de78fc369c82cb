// The file layer on Windows: system codes, folders and devices, names as Windows opens them, the
// read-only attribute, files held by another program, UTF-8 and long paths, and a run killed in
// its midst.
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/path_rules_win32.h"
#include "support/file_failures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace {

std::filesystem::path Utf8Path(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The folder of this test program, where its helper programs are built.
std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L'\\'));
}

// hold_output running with its output begun, ended from here as a person or the system would.
class THeldOutput
{
public:
    explicit THeldOutput(const std::string& target)
    {
        SECURITY_ATTRIBUTES inherited = { sizeof inherited, nullptr, TRUE };
        HANDLE inputRead;
        HANDLE outputWrite;
        ::CreatePipe(&inputRead, &InputWrite, &inherited, 0);
        ::CreatePipe(&OutputRead, &outputWrite, &inherited, 0);
        ::SetHandleInformation(InputWrite, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(OutputRead, HANDLE_FLAG_INHERIT, 0);

        std::wstring commandLine = L"\"" + ProgramFolder() + L"\\hold_output.exe\" \""
            + Utf8Path(target).wstring() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inputRead;
        startup.hStdOutput = outputWrite;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process = {};
        Started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
            nullptr, &startup, &process);
        ::CloseHandle(inputRead);
        ::CloseHandle(outputWrite);
        if (Started) {
            Process = process.hProcess;
            ::CloseHandle(process.hThread);
        }
    }
    ~THeldOutput()
    {
        ::CloseHandle(InputWrite);
        ::CloseHandle(OutputRead);
        if (Process) {
            ::TerminateProcess(Process, 1);
            ::WaitForSingleObject(Process, INFINITE);
            ::CloseHandle(Process);
        }
    }
    THeldOutput(const THeldOutput&) = delete;
    THeldOutput& operator=(const THeldOutput&) = delete;

    // What the program printed until its output had begun, or until it ended.
    std::string WaitUntilBegun()
    {
        std::string printed;
        char buffer[64];
        DWORD count = 0;
        while (printed.find('\n') == std::string::npos
            && ::ReadFile(OutputRead, buffer, sizeof buffer, &count, nullptr) && count > 0)
            printed.append(buffer, count);
        return Started ? printed : "not started";
    }

    void Kill()
    {
        ::TerminateProcess(Process, 1);
        ::WaitForSingleObject(Process, INFINITE);
    }

private:
    BOOL Started = FALSE;
    HANDLE Process = nullptr;
    HANDLE InputWrite = nullptr;
    HANDLE OutputRead = nullptr;
};

} // namespace

TEST(File, SystemCodesMapByCondition)
{
    struct TCase
    {
        int Code;
        const char* Text;
    };
    // The names that cannot exist join a missing folder as "Invalid filename".
    const TCase cases[] = {
        { ERROR_FILE_NOT_FOUND, "File not found" },
        { ERROR_PATH_NOT_FOUND, "Invalid filename" },
        { ERROR_INVALID_NAME, "Invalid filename" },
        { ERROR_FILENAME_EXCED_RANGE, "Invalid filename" },
        { ERROR_TOO_MANY_OPEN_FILES, "Too many open files" },
        { ERROR_ACCESS_DENIED, "File access denied" },
        { ERROR_SHARING_VIOLATION, "I/O error 32" },
        { ERROR_DISK_FULL, "I/O error 112" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(platform::SystemFailureText(c.Code), c.Text);
    }
}

TEST(File, FoldersAndDevicesAreNeitherReadNorReplaced)
{
    TTempDir scratch;
    const std::string folder = scratch.Path("figures");
    std::filesystem::create_directory(folder);
    const std::string before = scratch.Listing();
    EXPECT_EQ(OpenFailureText(folder), "File access denied");
    EXPECT_EQ(CreateFailureText(folder), "File access denied");
    std::vector<std::string> cases;
    // Every name Windows keeps for a device, as Windows still reads it: in lower case, with an
    // extension or two, with spaces before them or at the end, in a folder, after a drive or
    // before a colon, and taken literally.
    for (const std::string_view reserved : platform::ReservedDeviceNames) {
        const std::string name(reserved);
        const std::string lower = LowerCase(name);
        cases.insert(cases.end(),
            { name, lower, lower + ".pcf", name + " .obj", lower + ".tar.gz", name + "  ",
                scratch.Path(name), scratch.Path(lower + ".obj"), "C:" + name, name + ":",
                R"(\\?\)" + scratch.Path(name) });
    }
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(OpenFailureText(path), "File access denied");
        EXPECT_EQ(CreateFailureText(path), "File access denied");
        // Not even opened to be looked at, which may set a device going.
        EXPECT_FALSE(platform::RegularFileExists(path));
        EXPECT_FALSE(platform::SameExistingFile(path, path));
        EXPECT_EQ(scratch.Listing(), before);
    }
    // Names that only begin like a device's, or hold one after their first dot, are files.
    for (const char* name : { "console.obj", "com10.pcf", "nulled.pcf", "auxi", "COM", "LPT",
             "conin", "com\u00B9\u00B9.obj", "robot.con", "robot.COM1.pcf", " nul" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateFailureText(scratch.Path(name)), "no failure");
    }
}

TEST(File, PathIsTakenAsWindowsOpensIt)
{
    struct TCase
    {
        const char* Path;
        const char* Opened;
    };
    // Only the last name loses its dots and spaces, and a name of nothing else is a folder's;
    // Windows takes a path that begins with "\\?\" literally.
    const TCase cases[] = {
        { "seed.obj.", "seed.obj" },
        { "seed.obj ", "seed.obj" },
        { "seed.obj. . ..", "seed.obj" },
        { R"(C:\figures\seed.obj..)", R"(C:\figures\seed.obj)" },
        { "figures/seed.obj .", "figures/seed.obj" },
        { R"(\\server\share\seed.obj.)", R"(\\server\share\seed.obj)" },
        { R"(figures.\seed.obj)", R"(figures.\seed.obj)" },
        { "seed. obj", "seed. obj" },
        { R"(\\?\C:\figures\seed.obj.)", R"(\\?\C:\figures\seed.obj.)" },
        { R"(\\?\C:\figures\seed.obj )", R"(\\?\C:\figures\seed.obj )" },
        { R"(figures\.)", R"(figures\.)" },
        { "..", ".." },
        { "C:.", "C:." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(platform::PathAsOpened(c.Path), c.Opened);
    }
}

TEST(File, DotsAndSpacesAtTheEndOfANameOpenTheFileWithout)
{
    TTempDir scratch;
    const std::string seed = scratch.Write("seed.obj", "v 1 2 3\n");
    for (const std::string& typed : { seed + ".", seed + " ", seed + ". ." }) {
        SCOPED_TRACE(typed);
        EXPECT_TRUE(platform::SameExistingFile(typed, seed));
        EXPECT_EQ(platform::TInputFile::Open(typed).Size(), 8);
    }
    // Taken literally, the name with its dot is a file of its own.
    const std::string literal = R"(\\?\)" + seed + ".";
    auto output = platform::TOutputFile::Create(literal);
    output.Write(Bytes("v 4 5 6 7\n"));
    output.Commit();
    EXPECT_FALSE(platform::SameExistingFile(literal, seed));
    EXPECT_EQ(platform::TInputFile::Open(literal).Size(), 10);
    EXPECT_EQ(platform::TInputFile::Open(seed).Size(), 8);
    ::DeleteFileW(Utf8Path(literal).c_str());
}

TEST(File, TargetNamesThatCannotExistFailAtCreate)
{
    TTempDir scratch;
    struct TCase
    {
        const char* Label;
        std::string Path;
    };
    const TCase cases[] = {
        { "a name longer than the file system's", scratch.Path(std::string(300, 'x') + ".pcf") },
        { "a wildcard", scratch.Path("robot?.pcf") },
        // Joined here: the standard library would convert the name through the ANSI code page.
        { "not UTF-8",
            scratch.Path("")
                + "r\xF6"
                  "bot.pcf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(CreateFailureText(c.Path), "Invalid filename");
        EXPECT_EQ(scratch.Listing(), "");
    }
}

TEST(File, ReadOnlyOrHeldTargetIsNotReplaced)
{
    TTempDir scratch;
    const std::string readOnly = scratch.Write("read-only.pcf", "kept");
    std::filesystem::permissions(
        readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const std::string held = scratch.Write("held.pcf", "kept");
    // As a program that opened it without sharing it.
    const HANDLE holder = ::CreateFileW(Utf8Path(held).c_str(), GENERIC_READ, 0, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    struct TCase
    {
        std::string Path;
        const char* Text;
    };
    const TCase cases[] = {
        { readOnly, "File access denied" },
        { held, "I/O error 32" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(CreateFailureText(c.Path), c.Text);
    }
    ::CloseHandle(holder);
    EXPECT_EQ(TTempDir::Read(readOnly), "kept");
    EXPECT_EQ(TTempDir::Read(held), "kept");
    EXPECT_EQ(scratch.Listing(), "held.pcf read-only.pcf ");
}

TEST(File, PathsAreUtf8OfAnyLengthWithEitherSeparator)
{
    TTempDir scratch;
    // Deeper than the 260 characters a plain Windows path may have.
    std::string deep = scratch.Path("figures-deep");
    for (;;) {
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Utf8Path(deep).wstring()).c_str(), nullptr));
        if (deep.size() > 300)
            break;
        deep += "\\folder-of-figures";
    }
    struct TCase
    {
        std::string Path;
        std::string OtherSpelling;
    };
    const TCase cases[] = {
        { scratch.Path("")
                + "R\xC3\xB6"
                  "bot \xE2\x9C\x93.pcf",
            scratch.Path("")
                + ".\\R\xC3\xB6"
                  "bot \xE2\x9C\x93.pcf" },
        { scratch.Path("figures/robot.pcf"), scratch.Path("figures\\robot.pcf") },
        { deep + "\\robot.pcf", deep + "/./robot.pcf" },
    };
    std::filesystem::create_directory(scratch.Path("figures"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        auto output = platform::TOutputFile::Create(c.Path);
        output.Write(Bytes("v 1 2 3\n"));
        output.Commit();
        EXPECT_TRUE(platform::RegularFileExists(c.OtherSpelling));
        EXPECT_TRUE(platform::SameExistingFile(c.Path, c.OtherSpelling));
        auto input = platform::TInputFile::Open(c.OtherSpelling);
        std::vector<unsigned char> buffer(20);
        EXPECT_EQ(input.Read(buffer), 8);
    }
    EXPECT_TRUE(std::filesystem::exists(Utf8Path(cases[0].Path)));

    // The standard library cannot remove what lies beyond 260 characters.
    ::DeleteFileW((L"\\\\?\\" + Utf8Path(deep + "\\robot.pcf").wstring()).c_str());
    for (; deep.size() > scratch.Path("").size(); deep.resize(deep.find_last_of('\\')))
        ::RemoveDirectoryW((L"\\\\?\\" + Utf8Path(deep).wstring()).c_str());
}

TEST(File, KilledRunLeavesNothingBehind)
{
    struct TCase
    {
        const char* Label;
        bool TargetExists;
    };
    const TCase cases[] = {
        { "new target", false },
        { "existing target", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir scratch;
        if (c.TargetExists)
            scratch.Write("figure.pcf", "the user's file");
        const std::string before = scratch.Listing();

        THeldOutput run(scratch.Path("figure.pcf"));
        ASSERT_EQ(run.WaitUntilBegun(), "begun\r\n");
        EXPECT_NE(scratch.Listing(), before) << "the output's temporary file was not seen";
        run.Kill();
        EXPECT_EQ(scratch.Listing(), before);
        if (c.TargetExists) {
            EXPECT_EQ(TTempDir::Read(scratch.Path("figure.pcf")), "the user's file");
        }
    }
}
