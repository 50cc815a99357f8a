#include "game/optics/LensMirror.h"
#include "game/optics/Mirror.h"

#include "game/Space.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using game::LensMirror;
using game::Mirror;
using game::Photon;
using test_support::shootPhoton;

constexpr double PI = std::numbers::pi;

// Both elements lie at angle 0 through (100, 100) with half-length 10: the
// front face looks down the screen (+y), the back face up.
class ReflectingTest : public ::testing::Test {
protected:
    test_support::GameWorldHarness world;  // 640 x 480
};

TEST_F(ReflectingTest, MirrorFrontReflectsOneStepBackAndTheWorldMovesItOn) {
    auto mirror = std::make_shared<Mirror>(100, 100, 10, 0, 1);
    world.space().addOpticPart(mirror);
    Photon& p = shootPhoton(100, 105, 100, 95);  // upwards into the front face
    mirror->processPhoton(p);
    EXPECT_DOUBLE_EQ(p.a(), PI / 2);
    EXPECT_NEAR(p.x, 100, 1e-12);
    EXPECT_DOUBLE_EQ(p.y, 105);
    EXPECT_EQ(p.oldx, p.x);
    EXPECT_EQ(p.oldy, p.y);
    EXPECT_FALSE(p.queued());

    // Another element after the mirror in the same step sees no crossing.
    EXPECT_EQ(mirror->photonIntersects(p), 0);
    world.space().removeOpticPart(mirror.get());
    world.step();
    ASSERT_EQ(world.space().photons().size(), 1u);
    EXPECT_DOUBLE_EQ(world.space().photons()[0].y, 115);
}

TEST_F(ReflectingTest, MirrorBackFaceFollowsBackState) {
    struct Case {
        int backState;
        bool reflected, destroyed;
    };
    const Case kCases[] = {{1, true, false}, {2, false, true}, {3, false, false}, {0, false, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.backState);
        Mirror mirror(100, 100, 10, 0, c.backState);
        Photon& p = shootPhoton(100, 95, 100, 105);  // downwards into the back face
        const double before = p.a();
        mirror.processPhoton(p);
        EXPECT_EQ(p.queued(), c.destroyed);
        if (c.reflected) {
            EXPECT_DOUBLE_EQ(p.a(), -PI / 2);
            EXPECT_DOUBLE_EQ(p.y, 95);
        } else if (c.destroyed) {
            // The black back turns the doomed photon by a fresh draw in [0, 4) rad first.
            EXPECT_NE(p.a(), before);
        } else {
            EXPECT_EQ(p.a(), before);
            EXPECT_EQ(p.y, 105);
        }
        world.step();  // flushes
    }
}

TEST_F(ReflectingTest, MirrorReflectsAboutItsOwnAngleAndIgnoresPathsBesideIt) {
    // A mirror at 45 degrees sends a photon moving right straight down.
    Mirror diagonal(300, 300, 20, PI / 4, 1);
    Photon& p = shootPhoton(295, 300, 303, 300);
    diagonal.processPhoton(p);
    EXPECT_NEAR(p.a(), PI / 2, 1e-12);

    Mirror flat(100, 100, 10, 0, 1);
    Photon& beside = shootPhoton(120, 95, 120, 105);
    flat.processPhoton(beside);
    EXPECT_DOUBLE_EQ(beside.a(), PI / 2);
    EXPECT_EQ(beside.oldy, 95);
}

TEST_F(ReflectingTest, LensMirrorTurnsReflectionsTowardsTheCentreFromBothFaces) {
    struct Case {
        const char* what;
        double x;           // column of the photon's path
        double fromY, toY;  // up into the front face, or down into the back face
        double ior;
        int expectSide;     // +1: angle above the plane reflection, -1: below, 0: equal
        double plane;       // the plane mirror's outgoing angle
    };
    const Case kCases[] = {
        {"front, right half, focusing", 105, 105, 95, 1, +1, PI / 2},
        {"front, left half, focusing", 95, 105, 95, 1, -1, PI / 2},
        {"back, right half, focusing", 105, 95, 105, 1, -1, -PI / 2},
        {"back, left half, focusing", 95, 95, 105, 1, +1, -PI / 2},
        {"front, right half, spreading", 105, 105, 95, -1, -1, PI / 2},
        {"front, right half, plane", 105, 105, 95, 0, 0, PI / 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        LensMirror mirror(100, 100, 10, 0, c.ior, 1);
        Photon& p = shootPhoton(c.x, c.fromY, c.x, c.toY);
        mirror.processPhoton(p);
        if (c.expectSide > 0) { EXPECT_GT(p.a(), c.plane); }
        if (c.expectSide < 0) { EXPECT_LT(p.a(), c.plane); }
        if (c.expectSide == 0) { EXPECT_DOUBLE_EQ(p.a(), c.plane); }
        // Two steps along the new course, the path started afresh.
        EXPECT_NEAR(p.y, c.toY + 2 * p.vy, 1e-9);
        EXPECT_EQ(p.oldy, p.y);
        world.step();
    }
}

TEST_F(ReflectingTest, LensMirrorBackStatesAbsorbWithoutTurningOrPass) {
    for (int backState : {2, 3, 0}) {
        SCOPED_TRACE(backState);
        LensMirror mirror(100, 100, 10, 0, 1, backState);
        Photon& p = shootPhoton(105, 95, 105, 105);
        mirror.processPhoton(p);
        EXPECT_DOUBLE_EQ(p.a(), PI / 2);
        EXPECT_EQ(p.queued(), backState == 2);
        EXPECT_EQ(p.y, 105);
        world.step();
    }
}

TEST_F(ReflectingTest, BackStateIsAdjustableByName) {
    Mirror mirror(100, 100, 10, 0, 1);
    EXPECT_TRUE(mirror.setProperty("backState", 2.7));
    EXPECT_EQ(mirror.backState, 2);
    LensMirror lensMirror(100, 100, 10, 0, 1, 1);
    EXPECT_TRUE(lensMirror.setProperty("ior", 0.25));
    EXPECT_EQ(lensMirror.getProperty("ior"), 0.25);
    EXPECT_FALSE(mirror.getProperty("ior").has_value());
}

}  // namespace
