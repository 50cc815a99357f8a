/*
 * Checks how the stage size is chosen when the requested size, the reported size and the measured
 * surface disagree, and when a full-screen window still has to be stretched over its display. Both
 * functions work on plain values, so the tables need no window. afterCreation gives an action
 * together with a size, while realSize gives the size alone.
 */
#include "platform/StageFit.h"

#include <gtest/gtest.h>

namespace {

using platform::StageFit;
using Action = StageFit::Action;
using Size = StageFit::Size;

// CoverDisplay is expected only when full screen was asked for, the display size is known and the
// chosen size differs from it in either direction. With 1280x768 measured on a 1280x800 display,
// the 32 missing rows are enough. The expected stage is the size found before covering, not the
// display's.
TEST(StageFit, AfterCreationTakesTheRealSizeAndCoversTheDisplayWhenFullScreenWasNotApplied) {
    const StageFit::Bounds screen{0, 0, {1280, 800}};
    // Differs from the first display in size as well as origin, so a comparison with the wrong
    // display would show up as CoverDisplay.
    const StageFit::Bounds second{1280, 0, {1920, 1080}};
    struct Case {
        const char* name;
        Size requested;
        bool fullscreen;
        StageFit::Bounds display;
        Size reported;
        Size measured;
        StageFit::Decision expected;
    };
    const Case cases[] = {
        {"window as asked", {1024, 768}, false, screen, {1024, 768}, {}, {Action::Keep, {1024, 768}}},
        {"window the system made smaller", {2000, 1200}, false, screen, {1280, 776}, {}, {Action::Keep, {1280, 776}}},
        {"window, nothing reported", {1024, 768}, false, screen, {}, {}, {Action::Keep, {1024, 768}}},
        {"window never covers, even at another size than the display", {640, 480}, false, screen, {640, 480},
         {640, 480}, {Action::Keep, {640, 480}}},
        {"full screen applied by a window manager", {1024, 768}, true, screen, {1280, 800}, {1280, 800},
         {Action::Keep, {1280, 800}}},
        {"full screen on a second display", {1024, 768}, true, second, {1920, 1080}, {1920, 1080},
         {Action::Keep, {1920, 1080}}},
        {"no window manager: SDL reports the display, the surface is as opened", {1024, 768}, true, screen,
         {1280, 800}, {1024, 768}, {Action::CoverDisplay, {1024, 768}}},
        {"no window manager, opened larger than the display", {1920, 1080}, true, screen, {1280, 800},
         {1920, 1080}, {Action::CoverDisplay, {1920, 1080}}},
        {"applied in one direction only", {1024, 768}, true, screen, {1280, 800}, {1280, 768},
         {Action::CoverDisplay, {1280, 768}}},
        {"surface not measurable: SDL's report is taken", {1024, 768}, true, screen, {1280, 800}, {},
         {Action::Keep, {1280, 800}}},
        {"surface not measurable, report short of the display", {1024, 768}, true, screen, {1024, 768}, {},
         {Action::CoverDisplay, {1024, 768}}},
        {"display unknown: nothing to cover", {1024, 768}, true, {}, {1280, 800}, {1024, 768},
         {Action::Keep, {1024, 768}}},
        {"nothing known at all", {1024, 768}, true, {}, {}, {}, {Action::Keep, {1024, 768}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StageFit::Decision decision =
            StageFit::afterCreation(c.requested, c.fullscreen, c.display, c.reported, c.measured);
        EXPECT_EQ(decision.action, c.expected.action);
        EXPECT_EQ(decision.stage.width, c.expected.stage.width);
        EXPECT_EQ(decision.stage.height, c.expected.stage.height);
    }
}

// A candidate counts only when both its sides are positive, and it is taken or passed over whole.
// Reported 800x0 and measured 0x600 must therefore not combine into 800x600; the fallback 1024x768
// stays. Likewise -5x10 is dropped despite its usable height.
TEST(StageFit, RealSizePrefersTheMeasuredSurfaceThenTheReportThenTheSizeSoFar) {
    struct Case { const char* name; Size fallback, reported, measured, expected; };
    const Case cases[] = {
        {"measured wins", {1024, 768}, {1280, 800}, {1024, 768}, {1024, 768}},
        {"report when not measured", {1024, 768}, {800, 600}, {}, {800, 600}},
        {"minimised: 0 x 0 keeps the size", {1024, 768}, {0, 0}, {}, {1024, 768}},
        {"one side zero keeps the size", {1024, 768}, {800, 0}, {0, 600}, {1024, 768}},
        {"negative sizes are not sizes", {1024, 768}, {-1, -1}, {-5, 10}, {1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Size size = StageFit::realSize(c.fallback, c.reported, c.measured);
        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.height, c.expected.height);
    }
}

}  // namespace
