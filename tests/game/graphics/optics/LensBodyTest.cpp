#include "game/graphics/optics/LensBody.h"

#include "engine/display/Image.h"
#include "game/optics/Lens.h"
#include "support/ViewSuite.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace {

using LensViews = test_support::ViewSuite;

// The shape follows the sign of ior in the same frame, nothing else changing;
// 0 counts as converging and a not-a-number ior shows no shape at all.
TEST_F(LensViews, ShapeFollowsTheSignOfIor) {
    struct Case {
        double ior;
        bool convex;
        bool concave;
    };
    const Case kCases[] = {{0.5, true, false},
                           {-0.5, false, true},
                           {0.0, true, false},
                           {std::numeric_limits<double>::quiet_NaN(), false, false},
                           {0.5, true, false}};
    auto lens = add<game::Lens>(128, 96, 50, 0.4, 1.0);
    auto view = show<game::LensBody>(lens);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ior);
        lens->ior = c.ior;
        view->update();
        for (int half : {1, 2}) {
            EXPECT_EQ(view->convex(half)->visible(), c.convex);
            EXPECT_EQ(view->concave(half)->visible(), c.concave);
        }
        EXPECT_DOUBLE_EQ(view->shape()->rotation(), 0.4);
    }
}

// The halves are point mirror images: the second is the first turned by pi.
TEST_F(LensViews, HalvesArePointSymmetricAndFollowTheElement) {
    auto lens = add<game::Lens>(128, 96, 60, 0.0, -1.0);
    auto view = show<game::LensBody>(lens);
    const platform::Rectangle one = view->concave(1)->getBounds(view.get());
    const platform::Rectangle two = view->concave(2)->getBounds(view.get());
    EXPECT_NEAR(one.x, 0, 1e-6);
    EXPECT_NEAR(two.x, -60, 1e-6);
    EXPECT_NEAR(one.y, -two.bottom(), 1e-6);
    EXPECT_NEAR(view->concave(2)->rotation(), std::numbers::pi, 1e-9);

    lens->setAngle(1.0);
    lens->setRadius(80);
    lens->setX(60);
    view->update();
    EXPECT_DOUBLE_EQ(view->shape()->rotation(), 1.0);
    EXPECT_NEAR(view->convex(2)->getBounds(view->shape().get()).x, -80, 1e-6);
    EXPECT_DOUBLE_EQ(view->x(), 60);
}

}  // namespace
