#include "game/graphics/optics/primitives/HalfPicture.h"

#include "engine/display/Image.h"
#include "game/graphics/optics/LensBody.h"
#include "game/graphics/optics/LensMirrorBody.h"
#include "game/graphics/optics/PrismBody.h"
#include "game/optics/Lens.h"
#include "game/optics/LensMirror.h"
#include "game/optics/Prism.h"
#include "support/ViewSuite.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using HalfPictureViews = test_support::ViewSuite;

// Lens, lens-mirror and prism grow thinner when shorter than 4 T: half
// thickness at radius 0, 3/4 at 2 T, full from 4 T on. The halves are as long
// as the element and T high at full thickness.
TEST_F(HalfPictureViews, ShortShapesAreThinner) {
    struct Case {
        double radiusInT;
        double scaleY;
    };
    constexpr Case kCases[] = {{0, 0.5}, {2, 0.75}, {4, 1.0}, {6, 1.0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.radiusInT);
        const double r = c.radiusInT * T();
        auto lens = show<game::LensBody>(add<game::Lens>(100, 80, r, 0.0, 1.0));
        auto prism = show<game::PrismBody>(add<game::Prism>(100, 80, r, 0.0));
        auto mirror = show<game::LensMirrorBody>(add<game::LensMirror>(100, 80, r, 0.0, 1.0, 1));
        EXPECT_NEAR(lens->shape()->scaleY(), c.scaleY, 1e-9);
        EXPECT_NEAR(prism->shape()->scaleY(), c.scaleY, 1e-9);
        EXPECT_NEAR(mirror->shape()->scaleY(), c.scaleY, 1e-9);
        EXPECT_NEAR(mirror->markings()->scaleY(), c.scaleY, 1e-9);

        // The converging half from the centre to +x: r long, T · scale high.
        const platform::Rectangle half = lens->convex(1)->getBounds(lens.get());
        EXPECT_NEAR(half.x, 0, 1e-6);
        EXPECT_NEAR(half.width, r, 1e-6);
        EXPECT_NEAR(half.height, T() * c.scaleY, 1e-6);
        const platform::Rectangle other = prism->half(2)->getBounds(prism.get());
        EXPECT_NEAR(other.x, -r, 1e-6);
        EXPECT_NEAR(other.width, r, 1e-6);
    }
}

TEST(HalfPicture, ThinningIsLinearUpToFourT) {
    EXPECT_DOUBLE_EQ(game::HalfPicture::thinning(0, 10), 0.5);
    EXPECT_DOUBLE_EQ(game::HalfPicture::thinning(10, 10), 0.625);
    EXPECT_DOUBLE_EQ(game::HalfPicture::thinning(39.999, 10), 1 - 0.5 * 0.001 / 40);
    EXPECT_DOUBLE_EQ(game::HalfPicture::thinning(40, 10), 1.0);
}

}  // namespace
