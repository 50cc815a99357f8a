/*
 * Checks the life of single photons in a 640 x 480 world: birth inside or outside it, changes of
 * angle, speed and force, the move with its border test and cell change, and removal. Some tests
 * call update() on the photon itself, which only queues a photon that has left; others call it on
 * the space, which also flushes the queue. A photon holds its cell numbers and a pointer to its
 * cluster, and these must agree with the cluster's own list.
 */
#include "game/Photon.h"

#include "game/Cluster.h"
#include "game/GameServices.h"
#include "game/Space.h"
#include "support/GameWorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using game::Photon;
using game::Space;

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class PhotonTest : public ::testing::Test {
protected:
    Photon& make(double x, double y, double a = 0, double s = 1, std::uint32_t c = Space::RED) {
        Photon& p = world.space().createPhoton(x, y, a, s, c);
        game::GameServices::addPhotonSprite(p);
        return p;
    }
    test_support::GameWorldHarness world;  // 640 x 480
};

TEST_F(PhotonTest, ConstructorGivesVelocityAndAPathOneStepBack) {
    Photon& p = make(100, 200, 1.0, 2.0);
    EXPECT_EQ(p.a(), 1.0);
    EXPECT_EQ(p.s(), 2.0);
    EXPECT_EQ(p.vx, std::cos(1.0) * 2.0);
    EXPECT_EQ(p.vy, std::sin(1.0) * 2.0);
    EXPECT_EQ(p.oldx, 100 - p.vx);
    EXPECT_EQ(p.oldy, 200 - p.vy);
    // Cells are 64 units wide: 100 >> 6 is 1 and 200 >> 6 is 3. A newborn joins the end of its
    // cluster's list, hence back() below.
    EXPECT_EQ(p.cx, 1);
    EXPECT_EQ(p.cy, 3);
    ASSERT_EQ(p.cluster, &world.space().cluster(1, 3));
    EXPECT_EQ(p.cluster->photons.back(), &p);
}

TEST_F(PhotonTest, BornAliveOnlyStrictlyInsideTheWorld) {
    struct Case {
        double x, y;
        bool alive;
        int cx, cy;
    };
    // Birth on a border counts as outside, unlike a move that ends there. The cell numbers are set
    // even for the still-born: -0.5 is cut to 0 before the shift, 640 >> 6 gives 10, and NaN or
    // infinity gives cell 0.
    const Case kCases[] = {
        {0, 100, false, 0, 1},     {-0.5, 100, false, 0, 1}, {640, 100, false, 10, 1},
        {100, 480, false, 1, 7},   {100, 0, false, 1, 0},    {0.001, 0.001, true, 0, 0},
        {639.9, 479.9, true, 9, 7}, {NaN, 100, false, 0, 1},  {100, INF, false, 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Photon& p = make(c.x, c.y, 0, 0);
        EXPECT_EQ(p.queued(), !c.alive);
        EXPECT_EQ(p.cluster != nullptr, c.alive);
        EXPECT_EQ(p.cx, c.cx);
        EXPECT_EQ(p.cy, c.cy);
    }
    // Nine photons are listed here, seven of them queued at birth. The two live ones have speed 0,
    // so the update cannot carry them out, and exactly 9 - 2 = 7 sprites must go.
    const auto listed = world.space().photons().size();
    world.space().update();
    EXPECT_EQ(world.space().photons().size(), 2u);  // the still-born are gone at the first flush
    EXPECT_EQ(world.renderer.removedColors.size(), listed - 2);
    EXPECT_EQ(world.renderer.faults, 0);
}

TEST_F(PhotonTest, AngleSetterWrapsIntoPlusMinusPi) {
    struct Case {
        double in;
        double stored;
    };
    // Both ends of the range are kept as they are. 3 pi / 2 becomes -pi / 2, and 7.0 becomes about
    // 0.717; the comparison is exact, so the wrap has to be one subtraction or addition of 2 pi.
    const Case kCases[] = {
        {3 * PI / 2, 3 * PI / 2 - 2 * PI}, {PI, PI}, {-PI, -PI}, {-3 * PI, -3 * PI + 2 * PI}, {7.0, 7.0 - 2 * PI},
    };
    Photon& p = make(100, 100, 0, 2);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        p.setA(c.in);
        EXPECT_EQ(p.a(), c.stored);
        EXPECT_EQ(p.vx, std::cos(c.stored) * 2);
        EXPECT_EQ(p.vy, std::sin(c.stored) * 2);
    }
}

TEST_F(PhotonTest, NonFiniteOrHugeAnglesEndAtOnce) {
    Photon& p = make(100, 100, 0, 2);
    p.setA(1.0e300);  // subtracting 2 pi would never change it
    EXPECT_GE(p.a(), -PI);
    EXPECT_LE(p.a(), PI);
    for (double bad : {INF, -INF, NaN}) {
        p.setA(bad);
        EXPECT_TRUE(std::isnan(p.a()));
        EXPECT_TRUE(std::isnan(p.vx));
    }
}

TEST_F(PhotonTest, SpeedSetterKeepsTheDirectionOfTheVelocity) {
    Photon& p = make(100, 100, 1.0, 2);
    p.setS(5);
    EXPECT_DOUBLE_EQ(p.a(), 1.0);
    EXPECT_DOUBLE_EQ(p.vx, 5 * std::cos(1.0));
    EXPECT_DOUBLE_EQ(p.vy, 5 * std::sin(1.0));

    // A negative speed reverses the velocity; the next speed change takes
    // its direction from there.
    p.setS(-1);
    // The angle still reads 1.0 although the velocity now points the opposite way. setS(2) then
    // takes the direction of that velocity, which is 1.0 - pi, about -2.14.
    EXPECT_EQ(p.a(), 1.0);
    EXPECT_DOUBLE_EQ(p.vx, -std::cos(1.0));
    p.setS(2);
    EXPECT_NEAR(p.a(), 1.0 - PI, 1e-12);
    EXPECT_NEAR(p.vx, -2 * std::cos(1.0), 1e-12);
}

TEST_F(PhotonTest, MagnetForceIsSummedIntoTheVelocity) {
    Photon& p = make(100, 100, 0, 1);
    p.applyMagnetForce(0, 1);
    EXPECT_EQ(p.vx, 1);
    EXPECT_EQ(p.vy, 1);
    EXPECT_EQ(p.a(), PI / 4);
    EXPECT_EQ(p.s(), std::sqrt(2.0));
}

TEST_F(PhotonTest, MovesSurvivesOnTheBorderAndDiesBeyondIt) {
    struct Case {
        double x, y, a, s;
        bool alive;
        int cx;
    };
    const Case kCases[] = {
        {10, 100, PI, 10, true, 0},        // to exactly x = 0
        {630, 100, 0, 10, true, 10},       // to exactly x = w: column w >> 6
        {5, 100, PI, 10, false, 0},        // to x = -5
        {635, 100, 0, 10, false, 9},       // to x = 645: keeps its old cluster fields
        {100, 470, PI / 2, 20, false, 1},  // below the world
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << " a=" << c.a);
        Photon& p = make(c.x, c.y, c.a, c.s);
        // A photon that leaves the world keeps its cluster pointer while it is queued, because the
        // flush still needs it to take the entry out of the cluster's list.
        game::Cluster* before = p.cluster;
        p.update();
        EXPECT_EQ(p.queued(), !c.alive);
        EXPECT_EQ(p.cx, c.cx);
        if (!c.alive) {
            EXPECT_EQ(p.cluster, before);
        }
    }
}

TEST_F(PhotonTest, CrossingIntoAnotherCellMovesItsClusterEntry) {
    // 50 and 60 lie in column 0, 70 in column 1. The move takes p from 60 to 70, so it leaves the
    // first list and joins the second behind the photon already there.
    Photon& stay = make(50, 10, 0, 1);
    Photon& p = make(60, 10, 0, 10);
    Photon& later = make(70, 10, 0, 1);
    p.update();
    EXPECT_EQ(p.cx, 1);
    EXPECT_EQ(p.oldcx, 1);
    const auto& from = world.space().cluster(0, 0).photons;
    ASSERT_EQ(from.size(), 1u);
    EXPECT_EQ(from[0], &stay);
    const auto& to = world.space().cluster(1, 0).photons;
    ASSERT_EQ(to.size(), 2u);
    EXPECT_EQ(to[0], &later);
    EXPECT_EQ(to[1], &p);
}

TEST_F(PhotonTest, DestroyQueuesOnce) {
    Photon& p = make(100, 100);
    p.destroy();
    p.destroy();
    EXPECT_EQ(world.space().photonsToDestroy().size(), 1u);
    world.space().update();
    EXPECT_EQ(world.space().photons().size(), 0u);
    EXPECT_EQ(world.renderer.removedColors.size(), 1u);
    EXPECT_EQ(world.renderer.faults, 0);
}

// Whatever makes a photon's position or speed non-finite, the world removes it
// at its next move instead of keeping it (comparisons with NaN are false, so
// a naive edge test would let it live for ever).
TEST_F(PhotonTest, NonFinitePositionOrSpeedIsRemoved) {
    Space& space = world.space();
    struct Case {
        const char* what;
        void (*spoil)(Photon&);
    };
    const Case kCases[] = {
        {"x NaN", [](Photon& p) { p.x = NaN; }},
        {"y NaN", [](Photon& p) { p.y = NaN; }},
        {"speed NaN", [](Photon& p) { p.setS(NaN); }},
        {"speed infinite", [](Photon& p) { p.setS(INF); }},
        {"angle infinite", [](Photon& p) { p.setA(INF); }},
        {"force NaN", [](Photon& p) { p.applyMagnetForce(NaN, 0); }},
    };
    // All cases share one world, so each must leave it empty for the next. A bad speed, angle or
    // force reaches the position only through the move, and the removal has to follow within that
    // same update.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Photon& p = make(300, 200, 0.3, 2);
        c.spoil(p);
        space.update();
        EXPECT_EQ(space.photons().size(), 0u);
        for (std::uint32_t i = 0; i < space.wc; ++i) {
            for (std::uint32_t j = 0; j < space.hc; ++j) EXPECT_TRUE(space.cluster(i, j).photons.empty());
        }
    }
    EXPECT_EQ(world.renderer.faults, 0);
}

}  // namespace
