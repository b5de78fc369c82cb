// The program's title, app id and icon, and Qt's settings kept for the run.
#include "ui/application.h"

#include "form/dialogs.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSettings>

// The icons live in a static library, whose resources nothing else would pull in.
static void LoadWindowIcon() { Q_INIT_RESOURCE(window_icon); }

namespace ui {
namespace {

// A file per size, in a folder named after it ("16x16").
QIcon KelpoIcon()
{
    LoadWindowIcon();
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size + QStringLiteral("/" KELPO_APP_ID ".png")));
    return icon;
}

} // namespace

void IdentifyApplication()
{
    QApplication::setApplicationName(Utf8ToQt(form::ApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral(KELPO_APP_ID));
    QApplication::setWindowIcon(KelpoIcon());
}

TSettingsOfThisRunOnly::TSettingsOfThisRunOnly()
{
    for (const auto format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, Folder.path());
}

} // namespace ui
