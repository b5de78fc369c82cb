// The modal boxes and file dialogs as Qt shows them.
#include "ui/qt_dialogs.h"

#include "platform/failure.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {
namespace {

// "Name (patterns)". Qt matches the patterns case-sensitively, so they list both cases of the
// extension, as a dialog on Windows would match it.
QString NameFilter(const form::TOpenDialog& dialog)
{
    const QString pattern = ToQt(dialog.Pattern);
    return QStringLiteral("%1 (%2 %3)").arg(ToQt(dialog.FilterEntry), pattern, pattern.toUpper());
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
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), ToQt(question),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Owner);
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

void TQtDialogs::ErrorBox(std::string_view failureText)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
        ToQt(platform::ErrorBoxText(failureText)), QMessageBox::Ok, Owner);
    box.exec();
}

std::optional<std::string> TQtDialogs::Execute(const form::TOpenDialog& dialog)
{
    QFileDialog fileDialog(Owner);
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist; a missing one fails when it is opened, with its name.
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setOption(QFileDialog::HideNameFilterDetails);
    fileDialog.setNameFilter(NameFilter(dialog));
    if (!dialog.FileName.empty())
        fileDialog.selectFile(ToQt(dialog.FileName));
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FromQt(fileDialog.selectedFiles().constFirst());
}

} // namespace ui
