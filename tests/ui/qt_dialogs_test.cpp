// The boxes as Qt builds them, inspected while they are open.
#include "support/temp_dir.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_printing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A copy of what the box showed, since the box itself is gone by the time a test compares. Default
// and Escape stay empty when the box has no such button.
struct TSeenBox
{
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString Default;
    QString Escape;
};

// Once the next box is open, records what it shows and closes it with the given action.
void WhenBoxOpens(TSeenBox& seen, std::function<void(QMessageBox*)> close)
{
    // A modal box holds up its caller, so this is called before the box is opened: the timer of 0
    // fires in the event loop the box itself runs. The record is held by reference and must
    // outlive that.
    QTimer::singleShot(0, [&seen, close = std::move(close)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no box is open";
            return;
        }
        seen.Caption = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        // The ampersand marks the mnemonic and is not shown, so texts are compared without it.
        for (QAbstractButton* button : box->buttons())
            seen.Buttons << button->text().remove('&');
        // Buttons in the order the box lays them out, left to right.
        std::sort(
            seen.Buttons.begin(), seen.Buttons.end(), [box](const QString& a, const QString& b) {
                // Finds a button by its text and gives its left edge within the box, so the texts
                // have to differ. The 0 at the end is not reached for texts taken from the same
                // buttons.
                const auto position = [box](const QString& text) {
                    for (QAbstractButton* button : box->buttons())
                        if (button->text().remove('&') == text)
                            return button->mapTo(box, QPoint()).x();
                    return 0;
                };
                return position(a) < position(b);
            });
        if (box->defaultButton())
            seen.Default = box->defaultButton()->text().remove('&');
        if (box->escapeButton())
            seen.Escape = box->escapeButton()->text().remove('&');
        // Last, because closing ends the box and nothing may be read from it afterwards.
        close(box);
    });
}

// An environment variable set for one test, and as it was again after it.
class TEnvironmentSetting
{
public:
    // The old value is read in the initialisers, before the body overwrites it. The name is kept
    // as a pointer, so it must outlive this object, as a literal does.
    TEnvironmentSetting(const char* name, const std::string& value)
        : Name(name)
        , Was(qgetenv(name))
        , WasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~TEnvironmentSetting()
    {
        // A variable set to nothing and one not set both read as empty, so the flag decides
        // between putting it back and removing it.
        if (WasSet)
            qputenv(Name, Was);
        else
            qunsetenv(Name);
    }

private:
    const char* Name;
    QByteArray Was;
    bool WasSet;
};

// Every file under a folder, by its path there.
QStringList FilesUnder(const std::string& folder)
{
    QStringList files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files << QString::fromStdString(entry.path().lexically_relative(folder).string());
    // A directory is walked in no fixed order, so the list is sorted to make two of them
    // comparable.
    files.sort();
    return files;
}

// If no button has the text, nothing is clicked and the box stays open.
void ClickButton(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove('&') == text)
            button->click();
}

// The dialogs hold a pointer to Owner, which is therefore declared first and destroyed last.
class QtDialogsTest : public ::testing::Test
{
protected:
    QWidget Owner;
    ui::TQtDialogs Dialogs{ &Owner };
};

} // namespace

TEST_F(QtDialogsTest, NoticeAndErrorBoxHaveTheApplicationTitleAndOneOkButton)
{
    struct TCase
    {
        const char* Label;
        // Wraps the call, so that both kinds of box run through the same checks.
        std::function<void(ui::TQtDialogs&)> Show;
        const char* Text;
        QMessageBox::Icon Icon;
    };
    const TCase cases[] = {
        { "notice", [](ui::TQtDialogs& dialogs) { dialogs.Notice("Conversion Complete"); },
            "Conversion Complete", QMessageBox::NoIcon },
        { "error box", [](ui::TQtDialogs& dialogs) { dialogs.ErrorBox("File not found."); },
            "File not found.", QMessageBox::Critical },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TSeenBox seen;
        // Set up before the call that shows the box, which does not return until the box is
        // closed.
        WhenBoxOpens(seen, [](QMessageBox* box) { ClickButton(box, "OK"); });
        c.Show(Dialogs);
        EXPECT_EQ(seen.Caption, "Kelpo101");
        EXPECT_EQ(seen.Text, c.Text);
        EXPECT_EQ(seen.Icon, c.Icon);
        EXPECT_EQ(seen.Buttons, QStringList{ "OK" });
    }
}

TEST_F(QtDialogsTest, OverwritePromptAnswers)
{
    struct TCase
    {
        const char* Label;
        std::function<void(QMessageBox*)> Close;
        platform::TPromptAnswer Answer;
    };
    // Three answers by button and three ways round the buttons: Enter takes the default, Yes,
    // while Esc and the close box count as Cancel, so leaving the box without a choice overwrites
    // nothing.
    const TCase cases[] = {
        { "Yes", [](QMessageBox* box) { ClickButton(box, "Yes"); }, platform::TPromptAnswer::Yes },
        { "No", [](QMessageBox* box) { ClickButton(box, "No"); }, platform::TPromptAnswer::No },
        { "Cancel", [](QMessageBox* box) { ClickButton(box, "Cancel"); },
            platform::TPromptAnswer::Cancel },
        { "Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); },
            platform::TPromptAnswer::Yes },
        { "Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
            platform::TPromptAnswer::Cancel },
        { "close box", [](QMessageBox* box) { box->close(); }, platform::TPromptAnswer::Cancel },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TSeenBox seen;
        WhenBoxOpens(seen, c.Close);
        EXPECT_EQ(Dialogs.OverwritePrompt("Figure File already exists. Overwrite?"), c.Answer);
        EXPECT_EQ(seen.Caption, "Warning");
        EXPECT_EQ(seen.Text, "Figure File already exists. Overwrite?");
        EXPECT_EQ(seen.Icon, QMessageBox::Warning);
        // Compared in the order they stand in the box, not the order they were added in.
        EXPECT_EQ(seen.Buttons, (QStringList{ "Yes", "No", "Cancel" }));
        EXPECT_EQ(seen.Default, "Yes");
        EXPECT_EQ(seen.Escape, "Cancel");
    }
}

TEST_F(QtDialogsTest, OpenDialogShowsItsOneEntryAndOffersTheLastPath)
{
    TTempDir scratch;
    const std::string last = scratch.Write("figs/robot.obj", "v 1 2 3\n");
    // Only a path; no such file is made, since the dialog has to accept a name that does not exist
    // yet.
    const std::string chosen = scratch.Path("figs/other.obj");
    struct TSeen
    {
        QString Title;
        QStringList Entries;
        QStringList Filters;
        QStringList Offered;
    };
    // Answers the open dialog once it is up: accepts the name chosen in it, or cancels.
    const auto whenDialogOpens = [](TSeen& seen, std::optional<std::string> typed) {
        // The answer is copied into the timer's function, which runs after this helper has
        // returned; the record is only referred to and must still be there.
        QTimer::singleShot(0, [&seen, typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no file dialog is open";
                return;
            }
            seen.Title = dialog->windowTitle();
            // This is the list of file types in Qt's own dialog. If it is not found, the loop is
            // skipped and Entries stays empty, so the comparison fails without a crash.
            const auto* entries = dialog->findChild<QComboBox*>("fileTypeCombo");
            for (int i = 0; entries && i < entries->count(); ++i)
                seen.Entries << entries->itemText(i);
            seen.Filters = dialog->nameFilters();
            seen.Offered = dialog->selectedFiles();
            if (!typed) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(*typed));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
    };

    TSeen seen;
    whenDialogOpens(seen, chosen);
    // If the dialog gives no path, the failure reads "cancelled" beside the path expected.
    EXPECT_EQ(
        Dialogs.Execute({ "Obj Files (*.OBJ)", "*.obj", last, {} }).value_or("cancelled"), chosen)
        << "a full path, for a file not there yet";
    EXPECT_EQ(seen.Entries, QStringList{ "Obj Files (*.OBJ)" });
    // The entry shows the description alone, while the filter behind it has the pattern in both
    // cases: *.obj becomes *.obj *.OBJ.
    EXPECT_EQ(seen.Filters, QStringList{ "Obj Files (*.OBJ) (*.obj *.OBJ)" })
        << "Qt matches case-sensitively";
    EXPECT_EQ(seen.Offered, QStringList{ QString::fromStdString(last) });
    EXPECT_FALSE(seen.Title.isEmpty()) << "the platform's own title";

    TSeen cancelled;
    whenDialogOpens(cancelled, std::nullopt);
    EXPECT_EQ(
        Dialogs.Execute({ "Poser Coded Figure Files (*.PCF)", "*.pcf", {}, {} }), std::nullopt);
    EXPECT_EQ(cancelled.Entries, QStringList{ "Poser Coded Figure Files (*.PCF)" });
    EXPECT_EQ(cancelled.Filters, QStringList{ "Poser Coded Figure Files (*.PCF) (*.pcf *.PCF)" });
}

TEST_F(QtDialogsTest, OpenDialogListsBothCasesOfTheExtensionAndShowsWholeColumns)
{
    TTempDir scratch;
    scratch.Write("figs/robot.obj", "v 1 2 3\n");
    scratch.Write("figs/LOUD.OBJ", "v 1 2 3\n");
    scratch.Write("figs/notes.txt", "not a figure");
    // A file of 434,807 bytes gives the Size column a long text to make room for.
    scratch.Write("figs/big.obj", std::string(434'807, 'v'));
    QStringList listed;
    QStringList cutColumns;
    // Qt's dialog brings back the column widths it was last closed with, here a narrow size.
    {
        // A header with four columns, the second only 20 wide, stands in for the one the dialog
        // saved. The settings object is a temporary, so the state is written out before the dialog
        // opens.
        QStandardItemModel columns(0, 4);
        QHeaderView header(Qt::Horizontal);
        header.setModel(&columns);
        header.resizeSection(1, 20);
        QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
            .setValue(QStringLiteral("FileDialog/treeViewHeader"), header.saveState());
    }
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog of Qt's own is open";
            return;
        }
        auto* details = dialog->findChild<QTreeView*>("treeView");
        // The folder is read in the background; 3 files are due.
        for (int wait = 0; wait < 500 && details->model()->rowCount(details->rootIndex()) < 3;
             ++wait)
            QTest::qWait(10);
        // Taken only now, after the wait for the folder to be read.
        const QModelIndex root = details->rootIndex();
        // Size, Type, Date Modified: each as wide as every cell of it needs, so none is elided.
        // Sizes and dates arrive after the names, and the columns follow at the next layout.
        QStyleOptionViewItem option;
        option.initFrom(details);
        // Gives the texts of the cells that need more width than their column has. The count
        // starts at column 1, so the name column is not judged.
        const auto cutCells = [&] {
            QStringList cut;
            for (int row = 0; row < details->model()->rowCount(root); ++row) {
                for (int column = 1; column < details->header()->count(); ++column) {
                    const QModelIndex cell = details->model()->index(row, column, root);
                    if (details->columnWidth(column)
                        < details->itemDelegate()->sizeHint(option, cell).width())
                        cut << cell.data().toString();
                }
            }
            return cut;
        };
        // Asks again every 10 ms, up to 500 times, so about 5 seconds at most. The list is then
        // taken once more: it is empty, or it names the cells still cut.
        for (int wait = 0; wait < 500 && !cutCells().isEmpty(); ++wait)
            QTest::qWait(10);
        cutColumns = cutCells();
        for (int row = 0; row < details->model()->rowCount(root); ++row)
            listed << details->model()->index(row, 0, root).data().toString();
        dialog->reject();
    });
    Dialogs.Execute({ "Obj Files (*.OBJ)", "*.obj", scratch.Path("figs/robot.obj"), {} });
    // Capitals sort before small letters, so LOUD.OBJ comes first. notes.txt must be missing, as
    // the filter leaves it out.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{ "LOUD.OBJ", "big.obj", "robot.obj" }));
    EXPECT_EQ(cutColumns, QStringList{});
}

TEST_F(QtDialogsTest, OpenDialogStartsInItsFolderAmongTheUsualPlacesAndLeavesNoSettings)
{
    // A user whose desktop names its folders in German, with one missing, and bookmarks in
    // GTK's file chooser: one to a folder, one to a folder gone, one to a remote place.
    TTempDir scratch;
    const std::string home = scratch.Path("home");
    const std::string config = scratch.Path("config");
    // Three folders are named here but only two are made below: Downloads is the missing one.
    scratch.Write("config/user-dirs.dirs",
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    for (const char* folder : { "home/Schreibtisch", "home/Dokumente", "figures" })
        std::filesystem::create_directories(scratch.Path(folder));
    scratch.Write("config/gtk-3.0/bookmarks",
        "file://" + scratch.Path("figures") + " Figures\nfile://" + scratch.Path("gone")
            + "\nsftp://example.org/figures\n");
    // Taken before the dialog opens, so a file it adds to the folder would show in the comparison
    // at the end.
    const QStringList madeByTheUser = FilesUnder(config);
    // Both variables point into the scratch folder, so the dialog reads this made-up user. They
    // are put back before the folder goes, as they were declared after it.
    const TEnvironmentSetting homeSetting("HOME", home);
    const TEnvironmentSetting configSetting("XDG_CONFIG_HOME", config);

    QString openedIn;
    QList<QUrl> places;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog is open";
            return;
        }
        openedIn = dialog->directory().absolutePath();
        places = dialog->sidebarUrls();
        dialog->reject();
    });
    // No last path is given, only a folder, and the dialog must open in that folder.
    Dialogs.Execute({ "Poser Coded Figure Files (*.PCF)", "*.pcf", {}, scratch.Path("figures") });

    EXPECT_EQ(openedIn, QString::fromStdString(scratch.Path("figures")));
    const auto place = [&](const char* folder) {
        return QUrl::fromLocalFile(QString::fromStdString(scratch.Path(folder)));
    };
    // The order counts: the computer, the home folder, the desktop, the documents, then the
    // bookmark. Downloads, the bookmark to the folder gone and the remote one must be left out.
    EXPECT_EQ(places,
        (QList<QUrl>{ QUrl(QStringLiteral("file:")), place("home"), place("home/Schreibtisch"),
            place("home/Dokumente"), place("figures") }));
    EXPECT_EQ(FilesUnder(config), madeByTheUser) << "no settings left in the user's folder";
    // With the configuration folder set elsewhere, nothing may be made at its usual place under
    // the home folder either.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path("home/.config")));
}
