// Prints the window's design, form/window_description.h and the help texts, as JSON: what the
// tests that drive a window from outside (Python, under Xvfb or Wine) hold it to.
#include "form/help_texts.h"
#include "form/window_description.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// Makes a JSON string of the text. Quotes, backslashes and control characters are escaped; other
// bytes, those of UTF-8 characters among them, pass unchanged.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    // Where char is signed, bytes from 0x80 up are negative; without the cast in the comparison
    // below they would count as control characters and be escaped one by one.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string Numbers(std::initializer_list<int> values)
{
    std::string list = "[";
    // The list holds just its bracket before the first value, so a size above 1 means a comma is
    // due: 3 and 4 give [3, 4].
    for (const int value : values)
        list += (list.size() > 1 ? ", " : "") + std::to_string(value);
    return list + "]";
}

// Readers tell the four numbers apart by position alone, so their order is part of the format.
std::string Bounds(const form::TBounds& at)
{
    return Numbers({ at.Left, at.Top, at.Width, at.Height });
}

const char* KindName(form::TControlKind kind)
{
    // There is no default, so a compiler that warns of unhandled enumerators can point out a new
    // kind. Without a case of its own, it would be printed as "progress".
    switch (kind) {
    case form::TControlKind::Label:
        return "label";
    case form::TControlKind::Image:
        return "image";
    case form::TControlKind::Field:
        return "field";
    case form::TControlKind::PushButton:
        return "button";
    case form::TControlKind::GroupBox:
        return "group";
    case form::TControlKind::RadioItem:
        return "radio";
    case form::TControlKind::Panel:
        return "panel";
    case form::TControlKind::ProgressBar:
        break;
    }
    return "progress";
}

} // namespace

int main()
{
    std::string json = "{\n  \"version\": " + Quoted(KELPO_VERSION)
        + ",\n  \"title\": " + Quoted(form::MainWindow.Title)
        + ",\n  \"bounds\": " + Bounds(form::MainWindow.Bounds)
        + ",\n  \"client\": "
        + Numbers({ form::MainWindow.ClientWidth, form::MainWindow.ClientHeight })
        + ",\n  \"about\": " + Quoted(form::AboutText)
        + ",\n  \"introduction\": " + Quoted(form::IntroductionText)
        + ",\n  \"menu\": {\"name\": " + Quoted(form::HelpMenu.Name)
        + ", \"caption\": " + Quoted(form::HelpMenu.Caption) + ", \"items\": [";
    // The first item is known by its address, which works only while the loop variable is a
    // reference; a copy would put a comma before the first item and break the JSON.
    for (const form::TMenuItemDescription& item : form::HelpMenu.Items)
        json += std::string(&item == form::HelpMenu.Items.data() ? "" : ", ") + "{\"name\": "
            + Quoted(item.Name) + ", \"caption\": " + Quoted(item.Caption) + "}";
    json += "]},\n  \"controls\": [";
    for (const form::TControlDescription& control : form::Controls) {
        // A control in no container gets a bare null, not a quoted string. The kind goes in
        // without Quoted because KindName returns plain words with nothing to escape.
        json += std::string(&control == form::Controls ? "" : ",") + "\n    {\"name\": "
            + Quoted(control.Name) + ", \"kind\": \"" + KindName(control.Kind)
            + "\", \"container\": "
            + (control.Container ? Quoted(form::Describe(*control.Container).Name) : "null")
            + ", \"bounds\": " + Bounds(control.Bounds)
            + ", \"caption\": " + Quoted(control.Caption)
            + ", \"accessible_name\": " + Quoted(form::AccessibleNameOf(control.Control))
            + ", \"hint\": " + Quoted(control.Hint)
            + ", \"shown_hint\": " + Quoted(form::ShownHint(control.Control))
            + ", \"tab_position\": " + std::to_string(control.TabPosition)
            + ", \"starts_enabled\": " + (control.StartsEnabled ? "true" : "false")
            + ", \"starts_visible\": " + (control.StartsVisible ? "true" : "false")
            + ", \"title_style\": "
            + (control.Style == form::TTextStyle::Title ? "true" : "false") + "}";
    }
    json += "\n  ]\n}\n";
    std::fputs(json.c_str(), stdout);
    // Output to a pipe or file is buffered, so a failed write may show only at the flush; the exit
    // code then tells the caller that the JSON may be incomplete.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
