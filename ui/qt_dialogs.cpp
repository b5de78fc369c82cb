// The modal boxes and file dialogs as Qt shows them.
#include "ui/qt_dialogs.h"

#include "ui/qt_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace ui {
namespace {

// "Name (patterns)". Qt matches the patterns case-sensitively, so they list both cases of the
// extension, as a dialog on Windows would match it.
QString NameFilter(const form::TOpenDialog& dialog)
{
    const QString pattern = ToQt(dialog.Pattern);
    return QStringLiteral("%1 (%2 %3)").arg(ToQt(dialog.FilterEntry), pattern, pattern.toUpper());
}

// Yes, No, Cancel from left to right on every desktop: some lay a box's buttons out the other
// way round (GNOME, Xfce, MATE, Cinnamon put Cancel first and Yes last).
class TWindowsButtonOrder : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The sizes and dates in the detailed view would otherwise be cut ("424…KiB"), as wide as the
// columns were when the dialog was last closed.
void GiveColumnsRoom(QFileDialog& dialog)
{
    if (auto* details = dialog.findChild<QTreeView*>()) {
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// The places a desktop's own file dialog offers: the computer, the home folder, the user's
// Desktop, Documents and Downloads folders (as ~/.config/user-dirs.dirs names them), and the
// folders bookmarked in GTK's file chooser, which GNOME's and other file managers share. Only
// folders that exist, each once.
QList<QUrl> UsualPlaces()
{
    QList<QUrl> places{ QUrl(QStringLiteral("file:")) };
    const auto offer = [&places](const QString& folder) {
        const QFileInfo info(folder);
        const QUrl place = QUrl::fromLocalFile(info.canonicalFilePath());
        if (info.isDir() && !places.contains(place))
            places << place;
    };
    offer(QDir::homePath());
    for (const auto location : { QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
             QStandardPaths::DownloadLocation })
        offer(QStandardPaths::writableLocation(location));
    // One bookmark a line: its address, then a space and the name it is shown by, if any.
    QFile bookmarks(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/gtk-3.0/bookmarks"));
    if (bookmarks.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!bookmarks.atEnd()) {
            const QUrl address(
                QString::fromUtf8(bookmarks.readLine().trimmed()).section(' ', 0, 0));
            if (address.isLocalFile())
                offer(address.toLocalFile());
        }
    }
    return places;
}

} // namespace

TQtDialogs::TQtDialogs(QWidget* owner)
    : Owner(owner)
{ }

void TQtDialogs::Notice(std::string_view text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QApplication::applicationName(), ToQt(text), QMessageBox::Ok, Owner);
    box.exec();
}

platform::TPromptAnswer TQtDialogs::OverwritePrompt(std::string_view question)
{
    TWindowsButtonOrder buttonOrder; // outlives the box that uses it
    QMessageBox box(QMessageBox::Warning, Utf8ToQt(form::OverwritePromptCaption), ToQt(question),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Owner);
    box.findChild<QDialogButtonBox*>()->setStyle(&buttonOrder);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc and the close box both answer with the escape button.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return platform::TPromptAnswer::Yes;
    case QMessageBox::No:
        return platform::TPromptAnswer::No;
    default:
        return platform::TPromptAnswer::Cancel;
    }
}

void TQtDialogs::AlertBeep() { QApplication::beep(); }

void TQtDialogs::ErrorBox(std::string_view text)
{
    QMessageBox box(
        QMessageBox::Critical, QApplication::applicationName(), ToQt(text), QMessageBox::Ok, Owner);
    box.exec();
}

std::optional<std::string> TQtDialogs::Execute(const form::TOpenDialog& dialog)
{
    QFileDialog fileDialog(Owner);
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist; a missing one fails when it is opened, with its name.
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setOption(QFileDialog::HideNameFilterDetails);
    // Qt's own dialog on every desktop: the GTK one shows an entry's name only up to its first
    // parenthesis, "Obj Files" for "Obj Files (*.OBJ)".
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    // Its views exist, with the column widths it was last closed with, once it is shown.
    QTimer::singleShot(0, &fileDialog, [&fileDialog] { GiveColumnsRoom(fileDialog); });
    fileDialog.setNameFilter(NameFilter(dialog));
    if (!dialog.InitialFolder.empty())
        fileDialog.setDirectory(ToQt(dialog.InitialFolder));
    fileDialog.setSidebarUrls(UsualPlaces());
    if (!dialog.FileName.empty())
        fileDialog.selectFile(ToQt(dialog.FileName));
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FromQt(fileDialog.selectedFiles().constFirst());
}

} // namespace ui
