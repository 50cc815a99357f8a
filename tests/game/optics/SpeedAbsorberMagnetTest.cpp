/*
 * Checks the elements that change a photon's speed, absorb it or pull at it. Each test shoots a
 * photon along a short path, calls processPhoton on an element that is not part of the space, and
 * compares speed, position or the queued flag. Absorption only queues the photon; world.step()
 * between cases takes it out.
 */
#include "game/optics/Magnet.h"
#include "game/optics/Moderator.h"
#include "game/optics/RoundBlackBody.h"
#include "game/optics/SegmentBlackBody.h"
#include "game/optics/Stabilisator.h"

#include "game/Space.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using game::Magnet;
using game::Moderator;
using game::Photon;
using game::RoundBlackBody;
using game::SegmentBlackBody;
using game::Space;
using game::Stabilisator;
using test_support::shootPhoton;

constexpr double PI = std::numbers::pi;

class SpeedAbsorberMagnetTest : public ::testing::Test {
protected:
    test_support::GameWorldHarness world;  // 640 x 480
};

TEST_F(SpeedAbsorberMagnetTest, ModeratorMultipliesAtEveryCrossingEitherWay) {
    Moderator moderator(100, 100, 10, 0, 1.5);
    Photon& p = shootPhoton(100, 99, 100, 101);  // speed 2, down
    moderator.processPhoton(p);
    EXPECT_DOUBLE_EQ(p.s(), 3);
    EXPECT_NEAR(p.a(), PI / 2, 1e-12);
    EXPECT_EQ(p.y, 101);  // not moved, path started afresh
    EXPECT_EQ(p.oldy, 101);
    // Back up through it: compounds.
    p.oldy = 101;
    // Only the position is set by hand; the move from 101 to 99 makes the second crossing, and the
    // speed grows from 3 to 3 * 1.5 = 4.5.
    p.y = 99;
    moderator.processPhoton(p);
    EXPECT_DOUBLE_EQ(p.s(), 4.5);

    Moderator brake(200, 100, 10, 0, 0.5);
    Photon& q = shootPhoton(200, 105, 200, 95);
    brake.processPhoton(q);
    EXPECT_DOUBLE_EQ(q.s(), 5);
}

// The speed is set, not multiplied: both 1 and 10 come out as 3. Unlike with the moderator, the
// path keeps its previous position.
TEST_F(SpeedAbsorberMagnetTest, StabilisatorSetsOneSpeedAndNothingElse) {
    for (double speed : {1.0, 10.0}) {
        SCOPED_TRACE(speed);
        Stabilisator stabilisator(100, 100, 20, 0, 3);
        const double half = speed / 2;
        Photon& p = shootPhoton(100, 100 + half, 100, 100 - half);
        stabilisator.processPhoton(p);
        EXPECT_DOUBLE_EQ(p.s(), 3);
        EXPECT_EQ(p.oldy, 100 + half);
        world.step();
    }
}

// A one-way wall at angle 0 absorbs photons moving down and lets those moving up pass. Absorbed or
// not, the photon stays where its path ended.
TEST_F(SpeedAbsorberMagnetTest, SegmentBlackBodyAbsorbsOneOrBothWays) {
    struct Case {
        bool oneway;
        double fromY, toY;
        bool absorbed;
    };
    const Case kCases[] = {
        {false, 95, 105, true}, {false, 105, 95, true}, {true, 95, 105, true}, {true, 105, 95, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "oneway " << c.oneway << " from " << c.fromY);
        SegmentBlackBody wall(100, 100, 10, 0, c.oneway);
        Photon& p = shootPhoton(100, c.fromY, 100, c.toY);
        wall.processPhoton(p);
        EXPECT_EQ(p.queued(), c.absorbed);
        EXPECT_EQ(p.y, c.toY);
        world.step();
    }
}

TEST_F(SpeedAbsorberMagnetTest, RoundBlackBodyAbsorbsStrictlyInside) {
    struct Case {
        double x, y;
        bool absorbed;
    };
    // Distances from the centre are 7.07, 10, 0 and 11.31. The rim itself does not absorb, and
    // (108, 108) lies outside although each offset is below 10.
    const Case kCases[] = {{105, 105, true}, {100, 110, false}, {100, 100, true}, {108, 108, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        RoundBlackBody body(100, 100, 10);
        Photon& p = shootPhoton(c.x - 1, c.y, c.x, c.y);
        body.processPhoton(p);
        EXPECT_EQ(p.queued(), c.absorbed);
        world.step();
    }
}

TEST_F(SpeedAbsorberMagnetTest, MagnetPullsOrPushesByDistance) {
    struct Case {
        const char* what;
        double force, px, py, factor;
        double dvx, dvy;
    };
    // The values fit 4 * force * factor * (1 - (d / radius)^2) inside the rim: at 30 of 50 pixels
    // this is 4 * 0.64 = 2.56. At the centre, where no direction exists, the pull goes along +x.
    const Case kCases[] = {
        {"pull at 30 px", 1, 130, 100, 1, -2.56, 0},
        {"push at 30 px", -1, 130, 100, 1, 2.56, 0},
        {"on the rim", 1, 150, 100, 1, 0, 0},
        {"outside", 1, 160, 100, 1, 0, 0},
        {"at the centre", 1, 100, 100, 1, 4, 0},
        {"half the design height", 1, 130, 100, 0.5, -1.28, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Set for every case, because the shared world would otherwise keep the last factor.
        world.space().screenSizeCorrectionFactor = c.factor;
        Magnet magnet(100, 100, 50, c.force);
        Photon& p = shootPhoton(c.px, c.py - 1, c.px, c.py);  // velocity (0, 1)
        const double vx = p.vx;
        magnet.processPhoton(p);
        EXPECT_NEAR(p.vx - vx, c.dvx, 1e-12);
        EXPECT_NEAR(p.vy - 1, c.dvy, 1e-12);
        // The stored speed must follow the changed velocity.
        EXPECT_DOUBLE_EQ(p.s(), std::hypot(p.vx, p.vy));
        world.step();
    }
}

}  // namespace
