// A view that keeps what the form shows in it, starting as the window's description has it, and
// whose Function group selection the test sets as the user's click would.
#pragma once

#include "form/form_view.h"
#include "form/window_description.h"

#include <array>
#include <string>

// Holds the state of the form's texts, buttons and indicators in arrays, with no real widgets. The
// constructor fills them from form::Describe; the overrides of form::TFormView then replace single
// entries, and Text, Enabled and Visible give a test the latest value. Earlier values and the
// order of calls are not kept. Selected, Progress and Closed are public, so a test reads them
// directly.
class TFakeFormView : public form::TFormView
{
public:
    form::TFunctionItem Selected = form::TFunctionItem::None;
    int Progress = 0;
    bool Closed = false;

    TFakeFormView()
    {
        for (const form::TField field : form::Fields)
            Texts[Index(field)] = form::Describe(form::ControlOf(field)).Caption;
        for (const form::TButton button : form::Buttons)
            ButtonsEnabled[Index(button)] = form::Describe(form::ControlOf(button)).StartsEnabled;
        for (const form::TIndicator indicator : form::Indicators)
            Shown[Index(indicator)] = form::Describe(form::ControlOf(indicator)).StartsVisible;
    }

    const std::string& Text(form::TField field) const { return Texts[Index(field)]; }
    bool Enabled(form::TButton button) const { return ButtonsEnabled[Index(button)]; }
    bool Visible(form::TIndicator indicator) const { return Shown[Index(indicator)]; }

    void ShowText(form::TField field, const std::string& text) override
    {
        Texts[Index(field)] = text;
    }
    void SetEnabled(form::TButton button, bool enabled) override
    {
        ButtonsEnabled[Index(button)] = enabled;
    }
    void SetVisible(form::TIndicator indicator, bool visible) override
    {
        Shown[Index(indicator)] = visible;
    }
    void SetProgress(int percent) override { Progress = percent; }
    form::TFunctionItem SelectedFunction() const override { return Selected; }
    // Writes the same field a test sets, so SelectedFunction returns whichever came last, the
    // form's choice or the test's.
    void SelectFunction(form::TFunctionItem item) override { Selected = item; }
    void Close() override { Closed = true; }

private:
    // The enumerator's value is the array position, unchecked: form::Fields, form::Buttons and
    // form::Indicators must each list their whole enum, numbered from 0 without gaps.
    template <typename TEnum>
    static std::size_t Index(TEnum value)
    {
        return static_cast<std::size_t>(value);
    }

    std::array<std::string, std::size(form::Fields)> Texts;
    std::array<bool, std::size(form::Buttons)> ButtonsEnabled{};
    std::array<bool, std::size(form::Indicators)> Shown{};
};
