// Runs the window's tests inside one application, offscreen unless a platform is chosen, with a
// settings folder of its own: Qt's file dialog keeps its state there, not in the user's.
#include "support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TTempDir settings;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings.Path("")));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelpo101"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
