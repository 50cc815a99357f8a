#include "platform/WindowSystemWatch.h"

#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

namespace {

// A real display is needed to see the handlers at work (a window destroyed
// by another program, an X server that ends); here: the offscreen driver
// keeps Xlib's handlers out of the way altogether.
TEST(WindowSystemWatch, InstallsNothingOffTheX11Driver) {
    test_support::PlatformHarness harness;
    int reports = 0;
    platform::WindowSystemWatch watch(harness.stage().window(), [&](platform::DisplayLoss) { ++reports; });
    EXPECT_FALSE(watch.watching());
    platform::WindowSystemWatch noWindow(nullptr, [&](platform::DisplayLoss) { ++reports; });
    EXPECT_FALSE(noWindow.watching());
    watch.arm();
    watch.sync();
    EXPECT_EQ(reports, 0);
}

}  // namespace
