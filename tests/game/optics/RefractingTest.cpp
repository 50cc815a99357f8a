/*
 * Checks how lenses and prisms change the course of photons that cross them. Apart from the setter
 * test, each test places an element by centre, half-length and angle, shoots a photon along a
 * short path through it and calls processPhoton directly, without adding the element to the space.
 * The lens tests read the turned photon itself, while the tests with white light read the space's
 * photon list, since white leaves as three photons. The fixture's world is shared by all cases of
 * a test, so world.step() runs between them.
 */
#include "game/optics/Lens.h"
#include "game/optics/Prism.h"

#include "game/Space.h"
#include "platform/Random.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

using game::Lens;
using game::Photon;
using game::Prism;
using game::Space;
using test_support::shootPhoton;

constexpr double PI = std::numbers::pi;

class RefractingTest : public ::testing::Test {
protected:
    test_support::GameWorldHarness world;  // 640 x 480
};

TEST_F(RefractingTest, LensTurnsTowardsTheCentreInBothDirections) {
    struct Case {
        const char* what;
        double x, fromY, toY, ior;
        int expectSide;  // sign of the turn
    };
    const Case kCases[] = {
        {"up, right half", 105, 105, 95, 1, -1},    // angle below -pi/2: drifts left towards x = 100
        {"down, right half", 105, 95, 105, 1, +1},  // angle above pi/2: drifts left
        {"up, left half", 95, 105, 95, 1, +1},
        {"down, left half", 95, 95, 105, 1, -1},
        {"up, right half, diverging", 105, 105, 95, -1, +1},
        {"down, ending on the centre", 100, 96, 100, 1, 0},  // d = 0: no turn
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Lens lens(100, 100, 10, 0, c.ior);
        Photon& p = shootPhoton(c.x, c.fromY, c.x, c.toY);
        // Saved first, because processPhoton turns the photon in place.
        const double before = p.a();
        lens.processPhoton(p);
        if (c.expectSide > 0) { EXPECT_GT(p.a(), before); }
        if (c.expectSide < 0) { EXPECT_LT(p.a(), before); }
        if (c.expectSide == 0) { EXPECT_DOUBLE_EQ(p.a(), before); }
        // The lens also carries the photon two steps along its new course and restarts the path
        // there. In the centre case the photon moves at speed 4, so y goes from 100 to 108.
        EXPECT_NEAR(p.y, c.toY + 2 * p.vy, 1e-9);
        EXPECT_EQ(p.oldx, p.x);
        EXPECT_EQ(p.oldy, p.y);
        world.step();
    }
}

TEST_F(RefractingTest, LensTurnGrowsWithDistanceAndIor) {
    // Turn = ior * d / radius, d measured from the position after the move.
    Lens lens(100, 100, 10, 0, 0.5);
    Photon& p = shootPhoton(104, 103, 104, 97);
    lens.processPhoton(p);
    // The path ends at (104, 97), 4 across and 3 up from the centre, so d = 5 and the turn is 0.5
    // * 5 / 10 = 0.25 rad.
    const double d = std::hypot(4.0, 3.0);
    EXPECT_NEAR(p.a(), -PI / 2 - 0.5 * d / 10, 1e-12);
}

TEST_F(RefractingTest, PrismWithDefaultsSplitsWhiteIntoThreeBothWays) {
    struct Case {
        const char* what;
        double fromY, toY;
    };
    const Case kCases[] = {{"downwards", 95, 105}, {"upwards", 105, 95}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Empties the space of the previous case's photons, because the checks below address the
        // list by index.
        world.space().reset();
        world.step();
        Prism prism(100, 100, 10, 0);
        EXPECT_EQ(prism.spread, 0.4);
        EXPECT_EQ(prism.separation(), 65535);
        Photon& white = shootPhoton(100, c.fromY, 100, c.toY, Space::WHITE);
        // Angle and speed are copied before the split, since the white photon's own entry turns
        // into the green one.
        const double a = white.a();
        const double vy = white.vy;
        prism.processPhoton(white);
        const game::PhotonList& photons = world.space().photons();
        ASSERT_EQ(photons.size(), 3u);
        const Photon& green = photons[0];
        const Photon& red = photons[1];
        const Photon& blue = photons[2];
        EXPECT_EQ(green.c, Space::GREEN);
        EXPECT_EQ(red.c, Space::RED);
        EXPECT_EQ(blue.c, Space::BLUE);
        // With this separation the random share is below 0.01 unless a draw
        // exceeds 0.99993; under the harness's seed none does.
        EXPECT_NEAR(red.a(), a - 0.4, 0.004);
        EXPECT_NEAR(blue.a(), a + 0.4, 0.004);
        EXPECT_NEAR(green.a(), a, 0.004);
        // The new photons start one step ahead of where the white one stood,
        // at its speed; the green one keeps its previous position.
        EXPECT_NEAR(red.y, c.toY + vy, 1e-12);
        EXPECT_NEAR(blue.y, c.toY + vy, 1e-12);
        EXPECT_DOUBLE_EQ(red.s(), 10);
        EXPECT_EQ(green.oldy, c.fromY);
    }
}

// The turn is random within a range that narrows as separation grows, so each case is drawn 200
// times: red covers -1 to 0 at separation 1 but stays within -1 to -0.99 at 10.
TEST_F(RefractingTest, PrismTurnsColoursBySeparation) {
    struct Case {
        std::uint32_t color;
        double separation;
        double lowest, highest;  // range of the turn, in units of spread
    };
    const Case kCases[] = {
        {Space::RED, 0, 0, 0},         {Space::BLUE, 0, 0, 0},       {Space::RED, 1, -1, 0},
        {Space::BLUE, 1, 0, 1},        {Space::GREEN, 1, -0.95, 0.95}, {Space::RED, 10, -1, -0.99},
        {Space::BLUE, 10, 0.99, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.color << std::dec << " separation " << c.separation);
        for (int i = 0; i < 200; ++i) {
            Prism prism(100, 100, 10, 0, 0.3, c.separation);
            Photon& p = shootPhoton(100, 95, 100, 105, c.color);
            prism.processPhoton(p);
            // The photon starts at pi/2. Dividing by the spread of 0.3 gives the unit of the
            // table, so a red turn of -0.3 rad counts as -1.
            const double turn = (p.a() - PI / 2) / 0.3;
            ASSERT_GE(turn, c.lowest - 1e-9);
            ASSERT_LE(turn, c.highest + 1e-9);
            if (c.separation == 0) { ASSERT_NEAR(turn, 0, 1e-12); }
            world.step();
        }
    }
    // Separation 0 turns green by exactly +/-0.95 spread, both signs in time.
    std::map<int, int> signs;
    for (int i = 0; i < 50; ++i) {
        Prism prism(100, 100, 10, 0, 0.3, 0);
        Photon& p = shootPhoton(100, 95, 100, 105, Space::GREEN);
        prism.processPhoton(p);
        const double turn = p.a() - PI / 2;
        ASSERT_NEAR(std::fabs(turn), 0.95 * 0.3, 1e-12);
        ++signs[turn > 0 ? 1 : -1];
        world.step();
    }
    // Both keys, 1 and -1, must have come up within the 50 draws.
    EXPECT_EQ(signs.size(), 2u);
}

// A separation of 10 is stored as 65535, the value a default prism has, while 9.99 is kept as it
// is.
TEST_F(RefractingTest, PrismSeparationSetterMarksTheSharpEnd) {
    Prism prism(100, 100, 10, 0);
    prism.setSeparation(10);
    EXPECT_EQ(prism.separation(), 65535);
    EXPECT_TRUE(prism.setProperty("separation", 9.99));
    EXPECT_EQ(prism.separation(), 9.99);
}

TEST_F(RefractingTest, WhiteSplitAtTheWorldsEdgeBearsStillbornPhotons) {
    // The prism stands almost upright at x = 637, so the path from 635 to 639 crosses it at speed
    // 4. The new photons start one step ahead, near x = 643, already outside.
    Prism prism(637, 240, 10, PI / 2 + 0.2);
    Photon& white = shootPhoton(635, 240, 639, 240, Space::WHITE);
    prism.processPhoton(white);
    const game::PhotonList& photons = world.space().photons();
    ASSERT_EQ(photons.size(), 3u);
    EXPECT_FALSE(photons[0].queued());  // the green one goes on until it leaves
    EXPECT_TRUE(photons[1].queued());   // born beyond x = 640
    EXPECT_TRUE(photons[2].queued());
    // A photon born outside belongs to no cluster, so its removal has to cope with a null one.
    EXPECT_EQ(photons[1].cluster, nullptr);
    world.step();
    // A single step both flushes the two queued photons and carries the green one from 639 out of
    // the world.
    EXPECT_EQ(world.space().photons().size(), 0u);
    EXPECT_EQ(world.renderer.faults, 0);
    EXPECT_EQ(world.renderer.liveSprites(), 0u);
}

}  // namespace
