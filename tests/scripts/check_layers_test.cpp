// The build's layering check on project trees made for the purpose: a layer includes only the
// layers below it, Qt only in ui/ and its tests, the Windows API only in *_win32 files.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

using TFiles = std::vector<std::pair<std::string, std::string>>;

// What one run of the check gave: its exit code and everything it printed.
struct TCheck
{
    // Stays -1 when the command could not be started. That also differs from 0, so a test that
    // expects a refusal has to look at the output as well.
    int Status = -1;
    std::string Output;
};

// Runs the check on a tree of the project's folders, each with a CMakeLists.txt, plus the files.
TCheck CheckTree(const TFiles& files)
{
    TTempDir tree;
    // The given files are written after these, so a case may add a folder of its own with its own
    // CMakeLists.txt.
    for (const char* folder :
        { "platform", "names", "engine", "form", "ui", "win32", "cli", "tests", "bench" })
        tree.Write(std::string(folder) + "/CMakeLists.txt", "");
    // The comment takes the first line, so the includes under test start on the second.
    for (const auto& [path, content] : files)
        tree.Write(path, "// A file of the project.\n" + content + "\n");
    // The quotes keep a path with spaces in one piece for the shell that popen starts. CMake wants
    // -D before -P, or the script would not see SOURCE_DIR. Its error messages go to standard
    // error, which popen does not capture, hence the redirection.
    const std::string command = std::string("'") + KELPO_CMAKE + "' -DSOURCE_DIR='" + tree.Path("")
        + "' -P '" + KELPO_CHECK_LAYERS + "' 2>&1";
    TCheck check;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return check;
    char buffer[512];
    // Read to the end before pclose: closing the pipe early would lose output and could end the
    // check by SIGPIPE, which would change its status.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        check.Output.append(buffer, count);
    // pclose returns a wait status, not the exit code, so the code has to be taken out of it. A
    // command ended by a signal has none and counts as -1.
    const int status = ::pclose(pipe);
    check.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return check;
}

} // namespace

TEST(CheckLayers, RefusesEveryIncludeThatCrossesTheLayers)
{
    struct TCase
    {
        // Relative to the root of the tree, and expected in this form in the check's output.
        const char* File;
        const char* Line;
    };
    // The lines with spaces around the # are there because the preprocessor accepts them as
    // includes too.
    const TCase cases[] = {
        // Every way of naming a Qt header, in every folder of the build but ui/.
        { "form/KelpoMain.cpp", "#include <QString>" },
        { "form/form_view.h", "#include <QtCore/QString>" },
        { "engine/conversion.cpp", "  #  include \"QWidget\"" },
        { "names/name_text.h", "#include <qglobal.h>" },
        { "platform/file_posix.cpp", "#include <QtWidgets>" },
        { "cli/main.cpp", "#include <QCoreApplication>" },
        { "tests/form/KelpoMain_test.cpp", "#include <QTest>" },
        { "bench/engine_bench.cpp", "#include <QElapsedTimer>" },
        // A layer above or beside.
        { "names/name_text.cpp", "#include \"engine/conversion.h\"" },
        { "names/name_text.cpp", "#include \"form/form_view.h\"" },
        { "platform/file.cpp", "#include \"names/name_text.h\"" },
        { "engine/conversion.h", "#  include \"form/KelpoMain.h\"" },
        { "form/KelpoMain.cpp", "#include \"ui/main_window.h\"" },
        { "form/dialogs.cpp", "#include \"cli/console_view.h\"" },
        { "ui/main_window.cpp", "#include \"win32/control_text.h\"" },
        { "win32/main_window.cpp", "#include \"ui/qt_text.h\"" },
        { "cli/main.cpp", "#include \"form/dialogs.h\"" },
        // The Windows API from form/ down, outside the *_win32 files.
        { "engine/conversion.cpp", "#include <windows.h>" },
        { "form/KelpoMain.cpp", "#include <shellapi.h>" },
        { "platform/file.cpp", "#include <wincodec.h>" },
    };
    // Each case gets a tree of its own with a single source file, so a refusal can only come from
    // that line and one case cannot hide another.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + ": " + c.Line);
        const TCheck check = CheckTree({ { c.File, c.Line } });
        EXPECT_NE(check.Status, 0);
        // A nonzero status alone would also come from a script that failed to run; the file's path
        // followed by a colon shows that the check refused this very file.
        EXPECT_NE(check.Output.find(std::string(c.File) + ": "), std::string::npos) << check.Output;
    }

    // web is not among the folders CheckTree makes, so a check that went by a fixed list of
    // folders would miss this include.
    SCOPED_TRACE("a new folder of the build");
    const TCheck check = CheckTree(
        { { "web/CMakeLists.txt", "" }, { "web/entry.cpp", "#include <QObject>" } });
    EXPECT_NE(check.Status, 0);
    EXPECT_NE(check.Output.find("web/entry.cpp: "), std::string::npos) << check.Output;
}

TEST(CheckLayers, AllowsTheLayersBelowQtInUiAndTheWindowsApiInItsOwnFiles)
{
    // All in one tree, so a single wrong refusal fails the test. Among the near misses are
    // <queue>, which starts with q but is not Qt, an include that is commented out, and a
    // generated header under build/ that includes Qt. The test of engine/ includes form/ and cli/,
    // which engine/ itself may not.
    const TCheck check = CheckTree({
        { "names/seed_name.cpp", "#include \"names/seed_name.h\"\n#include \"platform/code_page.h\"" },
        { "engine/conversion.cpp", "#include \"names/partner_names.h\"" },
        { "form/KelpoMain.cpp", "#include \"engine/conversion.h\"\n#include \"platform/feedback.h\"" },
        { "ui/main.cpp", "#include \"form/KelpoMain.h\"\n#include \"names/name_text.h\"" },
        { "win32/main_window.cpp", "#include \"form/window_description.h\"\n#include <windows.h>" },
        { "cli/main.cpp", "#include \"engine/conversion.h\"\n#include \"platform/console.h\"" },
        { "platform/file_win32.cpp", "#include <windows.h>\n#include <shellapi.h>" },
        { "platform/utf16_win32.h", "#include <windows.h>" },
        { "tests/engine/conversion_test.cpp", "#include \"form/KelpoMain.h\"\n#include \"cli/console_view.h\"" },
        { "ui/main_window.cpp", "#include <QWidget>\n#include \"ui_KelpoMain.h\"" },
        { "ui/qt_text.h", "#include <QString>" },
        { "tests/ui/main_window_test.cpp", "#include <QTest>" },
        { "bench/ui/window_convert.cpp", "#include <QApplication>" },
        { "form/KelpoMain.cpp",
            "#include \"form/KelpoMain.h\"\n#include <queue>\n// #include <QString> was here" },
        { "build/ui/kelpo_window_autogen/ui_KelpoMain.h", "#include <QtWidgets/QApplication>" },
    });
    EXPECT_EQ(check.Status, 0) << check.Output;
}
