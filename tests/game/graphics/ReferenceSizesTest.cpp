#include "game/graphics/ReferenceSizes.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferenceSizes, FollowStageHeightAndDensity) {
    struct Case {
        int height;
        double dpi;
        double text;
        double round;
    };
    constexpr Case kCases[] = {
        {1536, 264.0, 122.88, 168.96},  // 2048 x 1536 tablet
        {768, 132.0, 46.08, 46.08},     // 1024 x 768 tablet
        {768, 200.0, 46.08, 46.08},     // exactly 200 dpi is not dense
        {768, 200.5, 61.44, 84.48},
        {640, 326.0, 51.2, 70.4},       // a dense phone
        {0, 326.0, 0.0, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.height << " @ " << c.dpi);
        const game::ReferenceSizes s = game::ReferenceSizes::compute(c.height, c.dpi);
        EXPECT_DOUBLE_EQ(s.textButtonHeight, c.text);
        EXPECT_DOUBLE_EQ(s.roundButtonHeight, c.round);
    }
}

// A whole stage sizes its controls from the height of its design area: the
// stage height on every stage at least 4:3 wide, three quarters of the width
// on a narrower one, so a portrait field's handles keep their share of it.
TEST(ReferenceSizes, ForAStageFollowTheDesignAreaHeight) {
    struct Case {
        int width, height;
        double dpi;
        double text;
        double round;
    };
    constexpr Case kCases[] = {
        {1024, 768, 132.0, 46.08, 46.08},   // 4:3
        {1136, 640, 132.0, 38.4, 38.4},     // 16:9
        {2560, 1080, 132.0, 64.8, 64.8},    // 21:9
        {768, 1024, 132.0, 34.56, 34.56},   // 3:4: a 768 x 576 area
        {600, 800, 132.0, 27.0, 27.0},      // 3:4: 600 x 450
        {768, 1024, 264.0, 46.08, 63.36},   // a dense portrait tablet
        {1023, 768, 132.0, 46.02, 46.02},   // a pixel short of 4:3: 1023 x 767
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @ " << c.dpi);
        const game::ReferenceSizes s = game::ReferenceSizes::forStage(c.width, c.height, c.dpi);
        EXPECT_DOUBLE_EQ(s.textButtonHeight, c.text);
        EXPECT_DOUBLE_EQ(s.roundButtonHeight, c.round);
    }
}

// The in-game bar's squares: round-button sized, centred 1.1 sizes in from
// the top and the left or right edge.
TEST(ReferenceSizes, BarButtonsSitInTheTopCorners) {
    const game::ReferenceSizes sizes = game::ReferenceSizes::compute(640, 132);  // 38.4
    const game::ReferenceSizes::BarButtons bar = sizes.barButtons(1136);
    EXPECT_DOUBLE_EQ(bar.size, 38.4);
    const platform::Rectangle menu = bar.menu();
    const platform::Rectangle next = bar.next();
    EXPECT_NEAR(menu.x, 38.4 * 1.1 - 19.2, 1e-9);
    EXPECT_NEAR(menu.y, 38.4 * 1.1 - 19.2, 1e-9);
    EXPECT_NEAR(menu.width, 38.4, 1e-9);
    EXPECT_NEAR(next.right(), 1136 - 38.4 * 1.1 + 19.2, 1e-9);
    EXPECT_NEAR(next.y, menu.y, 1e-9);
    EXPECT_NEAR(next.height, 38.4, 1e-9);
}

}  // namespace
