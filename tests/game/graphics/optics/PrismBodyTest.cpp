#include "game/graphics/optics/PrismBody.h"

#include "engine/display/Image.h"
#include "game/optics/Prism.h"
#include "platform/BitmapData.h"
#include "support/PixelCompare.h"
#include "support/ViewSuite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

using PrismViews = test_support::ViewSuite;

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return most;
}

// The two halves are left-right mirror images of each other (the second is
// mirrored top to bottom and turned), unlike the lens's point-symmetric ones:
// on screen the prism is symmetric about the vertical through its centre and
// not about the horizontal.
TEST_F(PrismViews, HalvesAreMirrorImagesOnScreen) {
    constexpr int cx = 128;
    constexpr int cy = 96;
    const double r = 60;
    show<game::PrismBody>(add<game::Prism>(cx, cy, r, 0.0));
    const platform::BitmapData& frame = harness().renderFrame();

    const int reach = static_cast<int>(T()) + 2;  // rows above and below the axis
    int lit = 0;
    int mirrorOff = 0;
    int flipOff = 0;
    for (int dy = -reach; dy < reach; ++dy) {
        for (int k = 0; k < 64; ++k) {
            const std::uint32_t right = frame.getPixel32(cx + k, cy + dy);
            const std::uint32_t left = frame.getPixel32(cx - 1 - k, cy + dy);
            if ((right & 0xFF) > 64 || ((right >> 8) & 0xFF) > 64) ++lit;
            if (channelDifference(right, left) > 8) ++mirrorOff;
            if (channelDifference(right, frame.getPixel32(cx + k, cy - 1 - dy)) > 8) ++flipOff;
        }
    }
    EXPECT_GT(lit, 100) << "the prism is hardly drawn";
    EXPECT_EQ(mirrorOff, 0) << "pixels that differ from their left-right mirror image";
    EXPECT_GT(flipOff, 100) << "the prism is symmetric top to bottom: its halves are not mirrored";
}

// Angle and radius are applied on change; the halves keep their mirroring.
TEST_F(PrismViews, FollowsAngleAndRadius) {
    auto prism = add<game::Prism>(50, 60, 30, 0.5);
    auto view = show<game::PrismBody>(prism);
    EXPECT_DOUBLE_EQ(view->shape()->rotation(), 0.5);
    prism->setAngle(2.0);
    prism->setRadius(90);
    view->update();
    EXPECT_DOUBLE_EQ(view->shape()->rotation(), 2.0);
    EXPECT_NEAR(view->half(1)->getBounds(view->shape().get()).width, 90, 1e-6);
    EXPECT_LT(view->half(2)->scaleY(), 0);
    EXPECT_GT(view->half(1)->scaleY(), 0);
}

}  // namespace
