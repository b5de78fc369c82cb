// The window's place on screens of every size, and the pictures it shows at every scale.
#include "form/window_on_screen.h"

#include <gtest/gtest.h>

#include <ostream>

namespace form {
void PrintTo(const TBounds& bounds, std::ostream* out)
{
    *out << bounds.Left << "," << bounds.Top << " " << bounds.Width << "x" << bounds.Height;
}
} // namespace form

namespace {

using form::TBounds;

struct TPlacement
{
    const char* Screen;
    TBounds Designed;
    TBounds Available;
    TBounds Placed;
};

// The window as designed at 100 % and at 200 %, scaled as a window front end scales it, on free
// areas of screens large and small, some with a task bar along one side.
constexpr TBounds At100{ 222, 139, 442, 446 };
constexpr TBounds At200{ 444, 278, 884, 892 };

constexpr TPlacement Placements[] = {
    { "fits where designed", At100, { 0, 0, 1920, 1080 }, At100 },
    { "fits where designed, just", At100, { 0, 0, 664, 585 }, At100 },
    { "task bar below: moved up", At200, { 0, 0, 1920, 1140 }, { 444, 248, 884, 892 } },
    { "too far right: moved left", At200, { 0, 0, 1280, 1200 }, { 396, 278, 884, 892 } },
    { "task bar above: moved down", { 222, 10, 442, 446 }, { 0, 40, 1920, 1040 },
        { 222, 40, 442, 446 } },
    { "task bar left: moved right", { 10, 139, 442, 446 }, { 60, 0, 1860, 1080 },
        { 60, 139, 442, 446 } },
    { "too tall: the area's height", At200, { 0, 0, 1920, 800 }, { 444, 0, 884, 800 } },
    { "too small either way", At200, { 0, 0, 640, 400 }, { 0, 0, 640, 400 } },
    { "too small, task bars left and below", At200, { 48, 0, 592, 360 }, { 48, 0, 592, 360 } },
    { "a second screen to the right", At100, { 1920, 0, 1280, 800 }, { 1920, 139, 442, 446 } },
    { "a screen above and left", At100, { -1280, -800, 1280, 800 }, { -442, -446, 442, 446 } },
};

TEST(WindowOnScreen, OpensWhereDesignedOrMovedAndClippedToLieWithinTheFreeArea)
{
    for (const TPlacement& placement : Placements) {
        SCOPED_TRACE(placement.Screen);
        EXPECT_EQ(form::PlacedWithin(placement.Designed, placement.Available), placement.Placed);
    }
}

TEST(WindowOnScreen, ShowsPicturesMadeForItsScaleOrTheNextLarger)
{
    constexpr int made[] = { 100, 125, 150, 200 };
    struct
    {
        int Percent;
        int Shown;
    } const cases[] = {
        { 75, 100 },
        { 100, 100 },
        { 101, 125 },
        { 125, 125 },
        { 150, 150 },
        { 175, 200 },
        { 200, 200 },
        { 300, 200 },
    };
    for (const auto& scale : cases)
        EXPECT_EQ(form::ImageScaleFor(scale.Percent, made), scale.Shown) << scale.Percent << " %";
}

} // namespace
