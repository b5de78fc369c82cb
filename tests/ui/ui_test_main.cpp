// Runs the window's tests inside one application, set up as the program sets up its own,
// offscreen unless a platform is chosen, with a configuration folder of its own that stands for
// the user's, where nothing may be left. Its runtime folder is the tests' own too, open to this
// user alone as Qt requires, whoever runs them and whatever XDG_RUNTIME_DIR they were handed
// (none after su -, another user's after su).
#include "support/temp_dir.h"
#include "ui/application.h"

#include <QApplication>

#include <filesystem>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TTempDir settings;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings.Path("")));
    const std::string runtime = settings.Path("runtime");
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    QApplication application(argc, argv);
    ui::IdentifyApplication();
    const ui::TSettingsOfThisRunOnly runSettings;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
