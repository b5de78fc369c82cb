// KelpoMain.ui, the form Qt Designer edits, against the window's description: every widget with
// its place, text, hint and starting state, the window's title, place, size and font, and the tab
// order. A change made to one of them alone fails here.
#include "form/window_description.h"
#include "ui/described_controls.h"
#include "ui/qt_printing.h"
#include "ui/qt_text.h"

#include <QFile>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A widget as the .ui file gives it.
struct TDesignerWidget
{
    QString Class;
    // Empty for the top-level widget.
    QString Parent;
    QRect Geometry;
    QMap<QString, QString> Strings; // text, title, toolTip, ...
    // Holds unless a bool property says otherwise, so a widget without that property counts as
    // enabled, and likewise as visible.
    bool Enabled = true;
    bool Visible = true;
    int PointSize = 0;
};

struct TDesignerForm
{
    // Keyed by the widget's name attribute.
    QMap<QString, TDesignerWidget> Widgets;
    QString TopLevel;
    QStringList TabStops;
};

// The value of a <property>, the reader at its start: a rect, a string, a bool or a font.
void ReadProperty(QXmlStreamReader& reader, const QString& name, TDesignerWidget& widget)
{
    // Ends on the property's own end tag, so ReadWidget never sees that tag and its depth count
    // stays right.
    while (reader.readNextStartElement()) {
        const QStringView kind = reader.name();
        if (kind == u"rect") {
            QMap<QString, int> sides;
            while (reader.readNextStartElement())
                sides[reader.name().toString()] = reader.readElementText().toInt();
            // A side missing from the rect reads as 0, as operator[] adds a zero entry for it.
            widget.Geometry = QRect(sides["x"], sides["y"], sides["width"], sides["height"]);
        } else if (kind == u"string") {
            widget.Strings[name] = reader.readElementText();
        } else if (kind == u"bool") {
            const bool value = reader.readElementText() == u"true";
            if (name == u"enabled")
                widget.Enabled = value;
            if (name == u"visible")
                widget.Visible = value;
        } else if (kind == u"font") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"pointsize")
                    widget.PointSize = reader.readElementText().toInt();
                else
                    reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

// The widget whose start the reader is at, and every widget inside it.
void ReadWidget(QXmlStreamReader& reader, const QString& parent, TDesignerForm& form)
{
    const QString name = reader.attributes().value(QStringLiteral("name")).toString();
    // This reference stays in use while the recursive calls below add entries to the same map;
    // QMap keeps its entries in nodes, so an insertion does not move the others.
    TDesignerWidget& widget = form.Widgets[name];
    widget.Class = reader.attributes().value(QStringLiteral("class")).toString();
    widget.Parent = parent;
    if (parent.isEmpty())
        form.TopLevel = name;
    // Widgets in a layout are the widget's own, through <layout> and <item>.
    int depth = 0;
    // ReadWidget, ReadProperty and skipCurrentElement each consume their element's end tag, so the
    // only end tags met here are those of layouts, items and the widget itself. With a layout
    // holding one item, depth goes 1, 2, then back to 1 and 0, and the next end tag finds 0 and
    // returns.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            if (depth-- == 0)
                return;
        } else if (reader.isStartElement()) {
            if (reader.name() == u"widget") {
                // Passes this widget's name even from inside a layout, so a layout never appears
                // as a parent.
                ReadWidget(reader, name, form);
            } else if (reader.name() == u"property" && depth == 0) {
                ReadProperty(
                    reader, reader.attributes().value(QStringLiteral("name")).toString(), widget);
            } else if (reader.name() == u"layout" || reader.name() == u"item") {
                ++depth;
            } else {
                // Also takes the properties of a layout, met at depth 1 or more, which would
                // otherwise overwrite the widget's own.
                reader.skipCurrentElement();
            }
        }
    }
}

TDesignerForm ReadDesignerForm(const QString& path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader reader(&file);
    TDesignerForm form;
    while (reader.readNextStartElement()) {
        // Going on without skipping makes the next read step into the children of ui.
        if (reader.name() == u"ui")
            continue;
        if (reader.name() == u"widget") {
            ReadWidget(reader, {}, form);
        } else if (reader.name() == u"tabstops") {
            while (reader.readNextStartElement())
                form.TabStops << reader.readElementText();
        } else {
            reader.skipCurrentElement();
        }
    }
    // Malformed XML ends all the reading loops early and shows up here; the form then holds only
    // what was read before the error.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return form;
}

// The widget that holds the controls of the window's client area.
constexpr const char* ClientArea = "FormClient";

class DesignerFormTest : public ::testing::Test
{
protected:
    // Read anew for each test, as the fixture is. Being const, its map adds no entry when
    // operator[] looks up a name.
    const TDesignerForm Form = ReadDesignerForm(QStringLiteral(KELPO_DESIGNER_FORM));
};

} // namespace

TEST_F(DesignerFormTest, EveryWidgetIsAsDescribed)
{
    for (const auto& control : form::Controls) {
        const QString name = ui::Utf8ToQt(control.Name);
        SCOPED_TRACE(control.Name);
        ASSERT_TRUE(Form.Widgets.contains(name)) << "not in the Designer's form";
        const TDesignerWidget& widget = Form.Widgets[name];
        EXPECT_EQ(widget.Class, QtClassOf(control.Kind));
        // A control without a container must sit directly in the client area.
        EXPECT_EQ(widget.Parent,
            control.Container ? ui::Utf8ToQt(form::Describe(*control.Container).Name) : ClientArea);
        const form::TBounds& at = control.Bounds;
        EXPECT_EQ(widget.Geometry, QRect(at.Left, at.Top, at.Width, at.Height));
        const char* captionProperty
            = control.Kind == form::TControlKind::GroupBox ? "title" : "text";
        // A property the file leaves out gives a null QString, which equals an empty one, so an
        // empty caption or hint needs no property in the form.
        EXPECT_EQ(widget.Strings.value(captionProperty), ui::Utf8ToQt(control.Caption));
        EXPECT_EQ(widget.Strings.value("toolTip"), ui::Utf8ToQt(control.Hint));
        EXPECT_EQ(widget.Enabled, control.StartsEnabled);
        EXPECT_EQ(widget.Visible, control.StartsVisible);
    }
}

TEST_F(DesignerFormTest, EveryWidgetOfTheClientAreaIsDescribed)
{
    // The reverse of EveryWidgetIsAsDescribed: finds widgets added in the form that the
    // description lacks.
    for (auto widget = Form.Widgets.cbegin(); widget != Form.Widgets.cend(); ++widget) {
        QString holder = widget->Parent;
        // Climbs from parent to parent until it meets the client area or runs out. The top-level
        // widget has no parent, so it, the client area and whatever lies beside that end with an
        // empty holder and are passed over.
        while (!holder.isEmpty() && holder != ClientArea)
            holder = Form.Widgets.value(holder).Parent;
        if (holder.isEmpty())
            continue;
        const bool described = std::ranges::any_of(form::Controls,
            [&](const auto& control) { return ui::Utf8ToQt(control.Name) == widget.key(); });
        EXPECT_TRUE(described) << widget.key().toStdString();
    }
}

TEST_F(DesignerFormTest, TheWindowIsAsDescribed)
{
    const TDesignerWidget& window = Form.Widgets.value(Form.TopLevel);
    EXPECT_EQ(window.Strings.value("windowTitle"), ui::Utf8ToQt(form::MainWindow.Title));
    const form::TBounds& at = form::MainWindow.Bounds;
    EXPECT_EQ(window.Geometry, QRect(at.Left, at.Top, at.Width, at.Height));
    EXPECT_EQ(window.PointSize, form::FormFont.Points);
    // Only the size is compared, as the description is asked for no position of the client area
    // here.
    EXPECT_EQ(Form.Widgets.value(ClientArea).Geometry.size(),
        QSize(form::MainWindow.ClientWidth, form::MainWindow.ClientHeight));
}

TEST_F(DesignerFormTest, TabStopsFollowTheDescribedOrder)
{
    QStringList described;
    for (const auto* control : TabStops())
        described << ui::Utf8ToQt(control->Name);
    // Compares the names in sequence, so a missing, extra or swapped tab stop fails.
    EXPECT_EQ(Form.TabStops, described);
}
