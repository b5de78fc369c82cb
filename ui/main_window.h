// The main window on Qt: the controls and menu of the window's description, made as it gives them,
// shown as the form says and passing every event on to the form's handler of the same name.
#pragma once

#include "form/KelpoMain.h"
#include "form/window_colours.h"
#include "form/window_description.h"

#include <QMainWindow>

#include <array>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QButtonGroup;

namespace ui {

class TMainWindow : public QMainWindow, public form::TFormView
{
    Q_OBJECT

public:
    // A window that shows its boxes and dialogs with Qt.
    explicit TMainWindow(QWidget* parent = nullptr);
    // A window that shows its boxes and dialogs through the given ones.
    explicit TMainWindow(form::TDialogs& dialogs, QWidget* parent = nullptr);
    ~TMainWindow() override;

    void ShowText(form::TField field, const std::string& text) override;
    void SetEnabled(form::TButton button, bool enabled) override;
    void SetVisible(form::TIndicator indicator, bool visible) override;
    void SetProgress(int percent) override;
    form::TFunctionItem SelectedFunction() const override;
    void SelectFunction(form::TFunctionItem item) override;
    std::optional<form::TControl> FocusedControl() const override;
    void Focus(form::TControl control) override;
    void Close() override;

    // Started with files: hands them to the form once the event loop runs, so that its boxes
    // come up over the window.
    void OpenStartFilesWhenShown(form::TStartFiles files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dragged from a file manager: the form says whether they may be dropped where the
    // pointer is, and takes them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TMainWindow(
        std::unique_ptr<form::TDialogs> ownDialogs, form::TDialogs* dialogs, QWidget* parent);

    void MakeWidgets();
    void PlaceOnScreen();
    void ShowPictures();
    // The described control at a point of the window, the innermost where they lie in another.
    std::optional<form::TControl> ControlAt(QPoint point) const;
    // The widget of the described control.
    template <typename TWidget>
    TWidget* Widget(form::TControl control) const;

    std::array<QWidget*, std::size(form::Controls)> Widgets{};
    // The colours for the theme the window was made in.
    form::TWindowColours Colours;
    std::vector<std::pair<form::TMenuCommand, QAction*>> MenuActions;
    const std::unique_ptr<form::TDialogs> OwnDialogs;
    QButtonGroup* FunctionItems;
    form::TForm1 Form;
};

} // namespace ui
