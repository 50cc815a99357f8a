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

}  // namespace
