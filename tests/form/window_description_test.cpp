// The window's description holds together: every control in its container and in the window, the
// tab stops in one unbroken order, the hints each control shows.
#include "form/window_description.h"

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using form::TControl;
using form::TControlKind;

// A control's bounds count from the corner of its container, or of the client area when it has
// none, so the limits it is held to are picked anew for each control.
TEST(WindowDescription, EveryControlLiesInItsContainerAndTheContainersInTheClientArea)
{
    std::set<std::string_view> names;
    for (const auto& control : form::Controls) {
        SCOPED_TRACE(control.Name);
        // Insert reports false in its second value when the name is already in the set, so a
        // duplicate fails at the later of the two controls.
        EXPECT_TRUE(names.insert(control.Name).second) << "the name is taken";
        int width = form::MainWindow.ClientWidth;
        int height = form::MainWindow.ClientHeight;
        if (control.Container) {
            const auto& container = form::Describe(*control.Container);
            EXPECT_TRUE(
                container.Kind == TControlKind::GroupBox || container.Kind == TControlKind::Panel);
            // Containers may not nest. One step from a control to its container is therefore
            // enough to find the area it must fit, and no chain has to be followed.
            EXPECT_FALSE(container.Container) << "containers lie in the client area";
            width = container.Bounds.Width;
            height = container.Bounds.Height;
        }
        const form::TBounds& at = control.Bounds;
        EXPECT_GE(at.Left, 0);
        EXPECT_GE(at.Top, 0);
        // Touching the edge is allowed: in a container 100 wide, Left 10 with Width 90 passes and
        // Width 91 fails.
        EXPECT_LE(at.Left + at.Width, width);
        EXPECT_LE(at.Top + at.Height, height);
    }
}

TEST(WindowDescription, TabVisitsEveryFieldButtonAndItemOnceInOneOrder)
{
    std::vector<int> positions;
    for (const auto& control : form::Controls) {
        SCOPED_TRACE(control.Name);
        const bool takesFocus = control.Kind == TControlKind::Field
            || control.Kind == TControlKind::PushButton || control.Kind == TControlKind::RadioItem;
        // This holds in both directions: a control that takes focus needs a position from 1
        // upwards, and any other kind must not have one.
        EXPECT_EQ(control.TabPosition > 0, takesFocus);
        if (takesFocus)
            positions.push_back(control.TabPosition);
    }
    // Once sorted, the positions must read 1, 2, 3 and so on. A duplicate such as 1, 2, 2, 4 fails
    // at index 2, where 3 is expected, and so does a gap such as 1, 2, 4.
    std::ranges::sort(positions);
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], static_cast<int>(i) + 1);
}

TEST(WindowDescription, AControlWithoutAHintShowsItsContainers)
{
    // A control's own hint comes first; the next lines show the container's hint standing in where
    // the control has none.
    EXPECT_EQ(form::ShownHint(TControl::SeedButton), form::Describe(TControl::SeedButton).Hint);
    EXPECT_EQ(form::ShownHint(TControl::Originalseed), form::Panel1Hint);
    EXPECT_EQ(form::ShownHint(TControl::Label3), form::Panel1Hint);
    EXPECT_EQ(form::ShownHint(TControl::EncodeItem), form::Describe(TControl::Functiongroup).Hint);
    EXPECT_EQ(form::ShownHint(TControl::ProgressBar1), "");
}

// ControlOf turns the form's separate enumerations into controls. A wrong pairing would hand, say,
// a button's changes to a control of another kind, so the kind is checked for each value.
TEST(WindowDescription, WhatTheFormChangesIsAControlOfItsKind)
{
    for (const form::TField field : form::Fields)
        EXPECT_EQ(form::Describe(form::ControlOf(field)).Kind, TControlKind::Field);
    for (const form::TButton button : form::Buttons)
        EXPECT_EQ(form::Describe(form::ControlOf(button)).Kind, TControlKind::PushButton);
    EXPECT_EQ(
        form::Describe(form::ControlOf(form::TIndicator::UpArrers)).Kind, TControlKind::Image);
    EXPECT_EQ(
        form::Describe(form::ControlOf(form::TIndicator::DnArrers)).Kind, TControlKind::Image);
    EXPECT_EQ(form::Describe(form::ControlOf(form::TIndicator::ProgressBar1)).Kind,
        TControlKind::ProgressBar);
}

TEST(WindowDescription, FontsAreAsHighInPixelsAsWindowsMakesThemAtEveryScale)
{
    // The heights fit sizes of 8 and 18 points at 72 points to the inch: 8 * 96 / 72 = 10.67 gives
    // 11, and 18 * 96 / 72 gives 24.
    EXPECT_EQ(form::PixelHeight(form::FormFont), 11);
    EXPECT_EQ(form::PixelHeight(form::TitleFont), 24);
    // 125, 150 and 200 %: the point size kept.
    EXPECT_EQ(form::PixelHeight(form::FormFont, 120), 13);
    EXPECT_EQ(form::PixelHeight(form::FormFont, 144), 16);
    // The height comes from the points and not from the rounded 11 pixels: 8 * 192 / 72 = 21.33
    // gives 21, where doubling 11 would give 22.
    EXPECT_EQ(form::PixelHeight(form::FormFont, 192), 21);
    EXPECT_EQ(form::PixelHeight(form::TitleFont, 144), 36);
}

// Edges are scaled, rounded to the nearest pixel, so that controls that meet in the design meet
// at every scale and no size is off by more than one pixel.
TEST(WindowDescription, BoundsScaleByTheirEdges)
{
    const form::TBounds convert = form::Describe(TControl::ConvertButton).Bounds;
    EXPECT_EQ(form::Scaled(convert, 96), convert);
    // The design has Left 318 and Width 83, so the right edge is 401. At 120 dpi the edges become
    // 397.5, rounded to 398, and 501.25, rounded to 501, which leaves a width of 103. Scaling the
    // width by itself would give 103.75 and so 104.
    EXPECT_EQ(form::Scaled(convert, 120), (form::TBounds{ 398, 360, 103, 41 }));
    EXPECT_EQ(form::Scaled(convert, 144), (form::TBounds{ 477, 432, 125, 50 }));
    EXPECT_EQ(form::Scaled(convert, 192), (form::TBounds{ 636, 576, 166, 66 }));
    for (const int dpi : { 120, 144, 168, 192, 240 }) {
        SCOPED_TRACE(dpi);
        for (const auto& control : form::Controls) {
            SCOPED_TRACE(control.Name);
            const form::TBounds scaled = form::Scaled(control.Bounds, dpi);
            // Both sides are multiplied by 96 to stay in whole numbers, so a difference of 96 is
            // one pixel. For a width of 83 at 120 dpi, 103 * 96 - 83 * 120 = -72, which is within
            // it.
            EXPECT_LE(std::abs(scaled.Width * 96 - control.Bounds.Width * dpi), 96);
            EXPECT_LE(std::abs(scaled.Height * 96 - control.Bounds.Height * dpi), 96);
            // The right edge must equal the design's right edge scaled as a single number. Two
            // controls sharing that edge then get the same pixel, with no gap or overlap.
            EXPECT_EQ(scaled.Left + scaled.Width,
                form::Scaled(control.Bounds.Left + control.Bounds.Width, dpi));
        }
    }
}

TEST(WindowDescription, EveryControlHasANameForScreenReaders)
{
    for (const auto& control : form::Controls)
        EXPECT_FALSE(form::AccessibleNameOf(control.Control).empty()) << control.Name;
    EXPECT_EQ(form::AccessibleNameOf(TControl::SeedFile), "Seed file path");
    EXPECT_EQ(form::AccessibleNameOf(TControl::SeedButton), "Seed File");
}

// A caption goes over as few lines as fit its room, broken at spaces; a word too long for the
// room stands alone rather than being cut.
TEST(WindowDescription, CaptionsWrapAtSpacesToKeepTheirMargin)
{
    // Every character one pixel wide.
    const auto width = [](std::string_view line) { return static_cast<int>(line.size()); };
    // "Difference File" is 15 characters, so it fits a room of 15 and breaks at 14. In "a b c d"
    // with room 3, "a b" fills the line and adding " c" would need 5.
    const std::tuple<std::string_view, int, std::string> cases[] = {
        { "Difference File", 15, "Difference File" },
        { "Difference File", 14, "Difference\nFile" },
        { "Difference File", 4, "Difference\nFile" },
        { "Seed File", 80, "Seed File" },
        { "a b c d", 3, "a b\nc d" },
        { "Exit", 2, "Exit" },
    };
    // The measuring function is passed in, so the line breaks can be checked without a font or a
    // window.
    for (const auto& [caption, room, wrapped] : cases)
        EXPECT_EQ(form::WrappedCaption(caption, room, width), wrapped) << caption << " in " << room;
}
