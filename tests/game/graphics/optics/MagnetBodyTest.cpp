#include "game/graphics/optics/MagnetBody.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "game/graphics/optics/RoundBlackBodyBody.h"
#include "game/graphics/optics/primitives/MagnetArrow.h"
#include "game/optics/Magnet.h"
#include "game/optics/RoundBlackBody.h"
#include "support/ViewSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using MagnetViews = test_support::ViewSuite;
constexpr double PI = std::numbers::pi;

int visibleArrows(const game::MagnetBody& view) {
    int count = 0;
    for (const auto& arrow : view.arrowList()) count += arrow->visible() ? 1 : 0;
    return count;
}

// 2 int(r / 20) + 4 arrows, at most 32, evenly on a circle at 95 % of the
// radius, the first on the +x axis.
TEST_F(MagnetViews, ArrowCountGrowsWithTheRadius) {
    struct Case {
        double radius;
        int arrows;
    };
    constexpr Case kCases[] = {{10, 4}, {19.9, 4}, {20, 6}, {75, 10}, {279, 30}, {280, 32}, {500, 32}};
    auto magnet = add<game::Magnet>(128, 96, 10, 1.0);
    auto view = show<game::MagnetBody>(magnet);
    ASSERT_EQ(view->arrowList().size(), 32u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.radius);
        magnet->setRadius(c.radius);
        view->update();
        ASSERT_EQ(visibleArrows(*view), c.arrows);
        for (int i = 0; i < c.arrows; ++i) {
            const game::MagnetArrow& arrow = *view->arrowList()[static_cast<std::size_t>(i)];
            EXPECT_TRUE(arrow.visible());
            const double a = 2 * PI * i / c.arrows;
            EXPECT_NEAR(arrow.x(), std::cos(a) * c.radius * 0.95, 1e-9);
            EXPECT_NEAR(arrow.y(), std::sin(a) * c.radius * 0.95, 1e-9);
        }
    }
    // Radius 10: four arrows 9.5 from the centre at 0, pi/2, pi, 3 pi/2.
    magnet->setRadius(10);
    view->update();
    EXPECT_NEAR(view->arrowList()[1]->x(), 0, 1e-9);
    EXPECT_NEAR(view->arrowList()[1]->y(), 9.5, 1e-9);
    EXPECT_NEAR(view->arrowList()[2]->x(), -9.5, 1e-9);
}

// An attracting magnet's arrows have their local x pointing away from the
// centre (they slide inward); a force of 0 or below turns them by pi. A sign
// change turns them in the next frame without moving them.
TEST_F(MagnetViews, ForceSignTurnsTheArrows) {
    struct Case {
        double force;
        double offset;
    };
    constexpr Case kCases[] = {{1.0, 0}, {-1.0, PI}, {0.0, PI}, {0.001, 0}, {-0.2, PI}};
    auto magnet = add<game::Magnet>(128, 96, 75, 1.0);
    auto view = show<game::MagnetBody>(magnet);
    const double x3 = view->arrowList()[3]->x();
    const double y3 = view->arrowList()[3]->y();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.force);
        magnet->force = c.force;
        view->update();
        for (int i = 0; i < 10; ++i) {
            const double a = 2 * PI * i / 10;
            const double rotation = view->arrowList()[static_cast<std::size_t>(i)]->rotation();
            // Compare directions: rotations are kept within [-pi, pi].
            EXPECT_NEAR(std::cos(rotation), std::cos(c.offset + a), 1e-9);
            EXPECT_NEAR(std::sin(rotation), std::sin(c.offset + a), 1e-9);
        }
        EXPECT_DOUBLE_EQ(view->arrowList()[3]->x(), x3);
        EXPECT_DOUBLE_EQ(view->arrowList()[3]->y(), y3);
    }
}

// Both round views: the rings are stretched to the diameter; the small ring
// shows fully while the circle is no wider than its picture and fades with
// the square of the shrink ratio beyond.
TEST_F(MagnetViews, SmallRingFadesAsTheCircleGrows) {
    auto ball = add<game::RoundBlackBody>(60, 60, 10);
    auto ballView = show<game::RoundBlackBodyBody>(ball);
    auto magnet = add<game::Magnet>(180, 60, 10, 1.0);
    auto magnetView = show<game::MagnetBody>(magnet);
    const double picture = ballView->smallRing()->texture()->nativeWidth();
    struct Case {
        double diameterInPictures;
        double alpha;
    };
    constexpr Case kCases[] = {{0, 1.0}, {0.5, 1.0}, {1.0, 1.0}, {2.0, 0.25}, {4.0, 0.0625}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.diameterInPictures);
        const double r = c.diameterInPictures * picture / 2;
        ball->setRadius(r);
        magnet->setRadius(r);
        ballView->update();
        magnetView->update();
        for (const auto* pair : {&ballView->ring(), &magnetView->ring()}) EXPECT_NEAR((*pair)->width(), 2 * r, 1e-6);
        EXPECT_NEAR(ballView->smallRing()->width(), 2 * r, 1e-6);
        EXPECT_NEAR(ballView->smallRing()->alpha(), c.alpha, 1e-9);
        EXPECT_NEAR(magnetView->smallRing()->alpha(), c.alpha, 1e-9);
        EXPECT_DOUBLE_EQ(ballView->ring()->alpha(), 1.0);
    }
}

// The arrows slide and pulse on the juggler, alternate ones half a slide
// ahead, also while invisible; destroy() leaves none of the 64 tweens behind.
TEST_F(MagnetViews, ArrowsAnimateUntilDestroyed) {
    engine::Juggler& juggler = *engine::Engine::currentJuggler();
    auto view = show<game::MagnetBody>(add<game::Magnet>(128, 96, 10, 1.0));
    const auto arrows = view->arrowList();
    const double w = arrows[0]->image()->width();
    EXPECT_DOUBLE_EQ(arrows[0]->image()->x(), w);
    EXPECT_DOUBLE_EQ(arrows[0]->image()->alpha(), 0.0);
    EXPECT_NEAR(arrows[1]->image()->x(), 0.0, 1e-9);  // shifted: half a slide ahead
    EXPECT_NEAR(arrows[1]->image()->alpha(), 1.0, 1e-9);
    EXPECT_NEAR(arrows[0]->width(), 0.35 * T(), 1e-6);

    ASSERT_FALSE(arrows[31]->visible());
    const double before = arrows[31]->image()->x();
    harness().engine().step(6);  // 0.1 s
    EXPECT_NEAR(arrows[31]->image()->x(), before - 2 * w * 0.1 / 0.8, 1e-6);

    for (const auto& arrow : arrows) EXPECT_TRUE(juggler.containsTweens(arrow->image().get()));
    view->destroy();
    for (const auto& arrow : arrows) EXPECT_FALSE(juggler.containsTweens(arrow->image().get()));
    EXPECT_TRUE(view->arrowList().empty());
    EXPECT_EQ(view->parent(), nullptr);
    const double still = arrows[0]->image()->x();
    harness().engine().step(3);
    EXPECT_DOUBLE_EQ(arrows[0]->image()->x(), still);
}

}  // namespace
