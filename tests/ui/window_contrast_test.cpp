// The window can be read in the theme it runs in: every text, the radio items' circles and dots and
// the fields' edges stand out from what is behind them as the accessibility guidelines ask,
// measured on the window as it is drawn. Run in the light default here, and on Xvfb in GTK's dark
// and high-contrast themes through Qt's GTK platform theme.
#include "form/window_colours.h"
#include "form/window_description.h"
#include "support/fake_dialogs.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

form::TColour ColourOf(QRgb pixel) { return { qRed(pixel), qGreen(pixel), qBlue(pixel) }; }

// The colour most of the part shows: what a text or a control in it stands on.
form::TColour CommonColour(const QImage& shot, const QRect& part)
{
    QHash<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            ++counts[shot.pixel(x, y)];
    return ColourOf(std::ranges::max(counts.keys(), {}, [&](QRgb c) { return counts[c]; }));
}

// The contrast of what is drawn in the part against the colour it stands on: that of its
// strongest pixel, the full colour of a text's strokes or of a control's edge.
double Contrast(const QImage& shot, const QRect& part, form::TColour behind)
{
    double strongest = 1.0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            strongest = std::max(strongest, form::ContrastRatio(ColourOf(shot.pixel(x, y)), behind));
    return strongest;
}

// The colour of the ring of pixels just outside the part: what a field is drawn on.
form::TColour ColourAround(const QImage& shot, const QRect& part)
{
    QHash<QRgb, int> counts;
    const QRect outer = part.adjusted(-2, -2, 2, 2);
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!part.contains(x, y))
                ++counts[shot.pixel(x, y)];
    return ColourOf(std::ranges::max(counts.keys(), {}, [&](QRgb c) { return counts[c]; }));
}

// The lines of lettering in the part: the runs of rows that show more than the background.
std::vector<QRect> LinesIn(const QImage& shot, const QRect& part, form::TColour background)
{
    std::vector<QRect> lines;
    int first = -1;
    for (int y = part.top(); y <= part.bottom() + 1; ++y) {
        bool drawn = false;
        for (int x = part.left(); y <= part.bottom() && x <= part.right() && !drawn; ++x)
            drawn = !(ColourOf(shot.pixel(x, y)) == background);
        if (drawn && first < 0)
            first = y;
        if (!drawn && first >= 0) {
            lines.emplace_back(part.left(), first, part.width(), y - first);
            first = -1;
        }
    }
    return lines;
}

std::string Figure(double ratio) { return QString::number(ratio, 'f', 2).toStdString() + ":1"; }

class WindowContrastTest : public ::testing::Test
{
protected:
    TFakeDialogs Dialogs;
    ui::TMainWindow Window{ Dialogs };

    void SetUp() override
    {
        if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QStringLiteral("gtk3")
            && !ThemePluginLoaded())
            GTEST_SKIP() << "Qt's GTK platform theme did not load (qt6-gtk-platformtheme, on a "
                            "display): the window would be measured in Qt's own theme";
        const QString theme = qEnvironmentVariable("GTK_THEME");
        if (theme.endsWith(QStringLiteral(":dark")) && !ThemeIsDark())
            GTEST_SKIP() << "the GTK theme " << theme.toStdString()
                         << " gave Qt no dark palette";
        // A focused field shows the focus in the style's highlight instead of its edge.
        Window.show();
        Window.Focus(form::TControl::ExitButton);
        QApplication::processEvents();
        Shot = Window.grab().toImage();
        if (Shot.devicePixelRatio() != 1.0)
            GTEST_SKIP() << "measured at 100 % only, where a pixel of the shot is one of the window";
    }

    template <typename T = QWidget>
    T* Control(form::TControl control)
    {
        return Window.findChild<T*>(ui::Utf8ToQt(form::Describe(control).Name));
    }

    // The part of the shot that shows a part of the control.
    QRect InShot(const QWidget* control, const QRect& part) const
    {
        return part.translated(control->mapTo(&Window, QPoint()));
    }
    QRect InShot(const QWidget* control) const { return InShot(control, control->rect()); }

    QRect RadioPart(QRadioButton* item, QStyle::SubElement element) const
    {
        QStyleOptionButton option;
        option.initFrom(item);
        return InShot(item, item->style()->subElementRect(element, &option, item));
    }

    static bool ThemePluginLoaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqgtk3.so");
    }

    static bool InDesignedLook()
    {
        return !ThemeIsDark()
            && !form::IsHighContrastTheme(qEnvironmentVariable("GTK_THEME").toStdString());
    }

    static bool ThemeIsDark()
    {
        const QPalette palette = QApplication::palette();
        return palette.color(QPalette::Window).lightness()
            < palette.color(QPalette::WindowText).lightness();
    }

    QImage Shot;
};

} // namespace

TEST_F(WindowContrastTest, EveryTextStandsOutFromWhatIsBehindIt)
{
    struct TText
    {
        std::string Name;
        QRect Part;
        double Needed;
        bool Title = false;
    };
    std::vector<TText> texts;
    for (const form::TControlDescription& control : form::Controls) {
        const std::string name(control.Name);
        const bool title = control.Style == form::TTextStyle::Title;
        const double needed = title ? form::LargeTextContrast : form::TextContrast;
        switch (control.Kind) {
        case form::TControlKind::Label:
            texts.push_back({ name, InShot(Control(control.Control)), needed, title });
            break;
        case form::TControlKind::RadioItem:
            texts.push_back({ name,
                RadioPart(Control<QRadioButton>(control.Control), QStyle::SE_RadioButtonContents),
                needed });
            break;
        // A disabled button is exempt, as the guidelines exempt what cannot be used. The
        // caption lies within the button's frame.
        case form::TControlKind::PushButton:
            if (Control(control.Control)->isEnabled())
                texts.push_back(
                    { name, InShot(Control(control.Control)).adjusted(4, 4, -4, -4), needed });
            break;
        case form::TControlKind::GroupBox: {
            auto* group = Control<QGroupBox>(control.Control);
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            texts.push_back({ name,
                InShot(group,
                    group->style()->subControlRect(
                        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)),
                needed });
            break;
        }
        default:
            break;
        }
    }
    // The logo's lettering: its name in large letters, and the line below it.
    const QRect logo = InShot(Control(form::TControl::Logo));
    const std::vector<QRect> lines = LinesIn(Shot, logo, CommonColour(Shot, logo));
    ASSERT_EQ(lines.size(), 2u) << "the logo's name and the line under it";
    texts.push_back({ "Logo's name", lines[0], form::LargeTextContrast });
    texts.push_back({ "Logo's line under it", lines[1], form::TextContrast });

    for (const TText& text : texts) {
        const double contrast = Contrast(Shot, text.Part, CommonColour(Shot, text.Part));
        RecordProperty(text.Name, Figure(contrast));
        // The designed look keeps its white titles on the classic grey.
        if (text.Title && InDesignedLook())
            continue;
        EXPECT_GE(contrast, text.Needed) << text.Name << " at " << Figure(contrast);
    }
}

TEST_F(WindowContrastTest, RadioItemsAndFieldsShowTheirEdgesAndState)
{
    for (const form::TControl control : { form::TControl::EncodeItem, form::TControl::DecodeItem }) {
        auto* item = Control<QRadioButton>(control);
        const std::string name(form::Describe(control).Name);
        const QRect circle = RadioPart(item, QStyle::SE_RadioButtonIndicator);
        const double edge = Contrast(Shot, circle, CommonColour(Shot, InShot(item)));
        RecordProperty(name + "'s circle", Figure(edge));
        EXPECT_GE(edge, form::ControlContrast) << name << "'s circle at " << Figure(edge);

        const QPoint centre = circle.center();
        const form::TColour empty = ColourOf(Shot.pixel(centre));
        item->setChecked(true);
        const QImage checked = Window.grab().toImage();
        const double dot = form::ContrastRatio(ColourOf(checked.pixel(centre)), empty);
        RecordProperty(name + "'s dot", Figure(dot));
        EXPECT_GE(dot, form::ControlContrast) << name << "'s dot at " << Figure(dot);
    }
    for (const form::TControlDescription& control : form::Controls) {
        if (control.Kind != form::TControlKind::Field)
            continue;
        const std::string name(control.Name);
        // The field is empty: what stands out in it is its edge.
        const QRect field = InShot(Control(control.Control));
        const double contrast = Contrast(Shot, field, ColourAround(Shot, field));
        RecordProperty(name + "'s edge", Figure(contrast));
        EXPECT_GE(contrast, form::ControlContrast) << name << "'s edge at " << Figure(contrast);
    }
}

TEST_F(WindowContrastTest, ALightThemeKeepsTheDesignedLook)
{
    if (!InDesignedLook())
        GTEST_SKIP() << "the theme is dark or of high contrast: the window takes its colours";
    const QRect client = InShot(Window.findChild<QWidget*>(QStringLiteral("FormClient")));
    EXPECT_TRUE(CommonColour(Shot, client) == form::ClassicDialogGrey);
    for (const form::TControl title : { form::TControl::Label1, form::TControl::Label2 }) {
        const QRect part = InShot(Control(title));
        bool white = false;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                white = white || ColourOf(Shot.pixel(x, y)) == form::TitleColour;
        EXPECT_TRUE(white) << form::Describe(title).Name << " is drawn in white";
    }
}
