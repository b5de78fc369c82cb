// The main window on Qt: the controls of the window's description, laid out in the Designer's
// form, shown as the form says and passing every event on to the form's handler of the same name.
#pragma once

#include "form/KelpoMain.h"
#include "form/window_description.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class TMainWindowWidgets;
}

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
    void Close() override;

    // Started with a difference file: hands it to the form once the event loop runs, so that its
    // boxes come up over the window.
    void OpenDifferenceFileWhenShown(std::string path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainWindow(
        std::unique_ptr<form::TDialogs> ownDialogs, form::TDialogs* dialogs, QWidget* parent);

    // The widget of the described control, by the name it has in the Designer's form.
    template <typename TWidget>
    TWidget* Widget(form::TControl control) const;

    const std::unique_ptr<Ui::TMainWindowWidgets> ui;
    const std::unique_ptr<form::TDialogs> OwnDialogs;
    QButtonGroup* FunctionItems;
    form::TForm1 Form;
};

} // namespace ui
