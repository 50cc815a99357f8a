/*
 * Checks what three kinds of segment do to a photon that crosses them: change its colour, block
 * it, scatter it or send it out along the normal. A photon is shot along a given path and passed
 * straight to processPhoton(), without the element being registered with the space. Colour,
 * direction and both positions are then compared, since each element moves the photon on by its
 * own number of steps. A world step at the end of a loop pass lets the space settle before the
 * next shot.
 */
#include "game/optics/ColorFilter.h"
#include "game/optics/Director.h"
#include "game/optics/Luminophore.h"

#include "game/Space.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using game::ColorFilter;
using game::Director;
using game::Luminophore;
using game::Photon;
using game::Space;
using test_support::shootPhoton;

constexpr double PI = std::numbers::pi;

class RecolouringTest : public ::testing::Test {
protected:
    test_support::GameWorldHarness world;  // 640 x 480
};

struct Crossing {
    const char* what;
    double fromY, toY;
};
// The segments in these tests lie flat at y = 100, so these two paths cross them from either side.
constexpr Crossing kBothWays[] = {{"downwards", 95, 105}, {"upwards", 105, 95}};

TEST_F(RecolouringTest, LuminophoreRecoloursAndScattersOnlyWithDiffuse) {
    for (const Crossing& c : kBothWays) {
        SCOPED_TRACE(c.what);
        Luminophore plain(100, 100, 10, 0, Space::RED, 0);
        Photon& p = shootPhoton(100, c.fromY, 100, c.toY, Space::BLUE);
        const double a = p.a();
        plain.processPhoton(p);
        EXPECT_EQ(p.c, Space::RED);
        // Without diffuse the colour is the sole change: direction and both ends of the path stay
        // as they were.
        EXPECT_EQ(p.a(), a);
        EXPECT_EQ(p.y, c.toY);
        EXPECT_EQ(p.oldy, c.fromY);

        Luminophore scattering(100, 100, 10, 0, Space::GREEN, 0.1);
        // The diffuse value is a share of the full circle and gives the whole width of the fan, so
        // 0.1 allows at most 0.1 * pi to either side.
        EXPECT_DOUBLE_EQ(scattering.diffuseRads, 0.1 * 2 * PI);
        Photon& q = shootPhoton(100, c.fromY, 100, c.toY, Space::BLUE);
        const double b = q.a();
        scattering.processPhoton(q);
        EXPECT_EQ(q.c, Space::GREEN);
        EXPECT_LE(std::fabs(q.a() - b), 0.1 * PI + 1e-12);
        // The photon is moved two steps along its new direction, and its old position is set to
        // the new one. That leaves a path of zero length, which cannot cross the segment again.
        EXPECT_NEAR(q.y, c.toY + 2 * q.vy, 1e-9);
        EXPECT_EQ(q.oldy, q.y);
        world.step();
    }
}

TEST_F(RecolouringTest, ColorFilterPassesItsColourAndWhiteOnly) {
    struct Case {
        std::uint32_t filter, photon;
        bool passes;
        std::uint32_t after;
    };
    // White light passes and leaves in the filter's colour, but a white filter lets nothing except
    // white through. For blocked photons the last number is not compared.
    const Case kCases[] = {
        {Space::GREEN, Space::GREEN, true, Space::GREEN}, {Space::GREEN, Space::WHITE, true, Space::GREEN},
        {Space::GREEN, Space::RED, false, 0},            {Space::GREEN, Space::BLUE, false, 0},
        {Space::WHITE, Space::WHITE, true, Space::WHITE}, {Space::WHITE, Space::RED, false, 0},
    };
    for (const Crossing& way : kBothWays) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(::testing::Message() << way.what << std::hex << " filter " << c.filter << " photon "
                                              << c.photon);
            ColorFilter filter(100, 100, 10, 0, c.filter, 0);
            Photon& p = shootPhoton(100, way.fromY, 100, way.toY, c.photon);
            filter.processPhoton(p);
            // Blocking means queuing the photon for removal; the space drops it in a later step.
            EXPECT_EQ(p.queued(), !c.passes);
            if (c.passes) {
                EXPECT_EQ(p.c, c.after);
                EXPECT_EQ(p.y, way.toY);  // without diffuse it is not moved
            }
            world.step();
        }
    }
}

TEST_F(RecolouringTest, ColorFilterWithDiffuseScattersAndStepsOnce) {
    ColorFilter filter(100, 100, 10, 0, Space::BLUE, 0.05);
    Photon& p = shootPhoton(100, 95, 100, 105, Space::BLUE);
    filter.processPhoton(p);
    EXPECT_LE(std::fabs(p.a() - PI / 2), 0.05 * PI + 1e-12);
    // One step along the new direction, where the luminophore takes two; the path is reduced to a
    // point in the same way.
    EXPECT_NEAR(p.y, 105 + p.vy, 1e-9);
    EXPECT_EQ(p.oldy, p.y);
}

TEST_F(RecolouringTest, DirectorSendsPhotonsOutPerpendicularOnTheirSide) {
    struct Case {
        const char* what;
        double fromX, fromY, toX, toY;
        double leaves;
    };
    // The slope of the incoming path has no influence on the way out, just the side the photon is
    // heading for: down leaves at pi/2, up at -pi/2.
    const Case kCases[] = {
        {"down, steep", 101, 96, 99, 104, PI / 2},
        {"down, slanting", 94, 98, 104, 102, PI / 2},
        {"up, steep", 99, 104, 101, 96, -PI / 2},
        {"up, slanting", 106, 102, 96, 98, -PI / 2},
    };
    // Half-length 8 and paths of 4 or 8 px in y keep the crossing point's y
    // exactly on the flat segment's line.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Director director(100, 100, 8, 0);
        Photon& p = shootPhoton(c.fromX, c.fromY, c.toX, c.toY);
        const double speed = p.s();
        director.processPhoton(p);
        EXPECT_NEAR(p.a(), c.leaves, 1e-12);
        EXPECT_DOUBLE_EQ(p.s(), speed);
        // The photon goes one step in the new direction from the end of its path, not from the
        // crossing point.
        EXPECT_NEAR(p.x, c.toX + p.vx, 1e-9);
        EXPECT_EQ(p.oldx, c.fromX);  // a plain director keeps the path's start
        world.step();
    }
}

TEST_F(RecolouringTest, ConcentratorReEmitsWithinItsExitWidth) {
    Director director(100, 100, 20, 0, 0.5, true);
    // The width is a share of the full length: 2 * 20 * 0.5 = 20, or 10 px to either side of the
    // centre.
    EXPECT_DOUBLE_EQ(director.concentrationWidth(), 20);
    // The exit point varies from shot to shot, so the limits are tried many times. The photon
    // enters 15 px from the centre, outside the exit width, so keeping its x would fail.
    for (int i = 0; i < 100; ++i) {
        Photon& p = shootPhoton(85, 95, 85, 105);
        director.processPhoton(p);
        // Placed on the exit width (within 10 px of the centre), then one step.
        EXPECT_EQ(p.oldy, 100);
        EXPECT_LE(std::fabs(p.oldx - 100), 10);
        EXPECT_NEAR(p.y, 110, 1e-9);
        world.step();
    }
    director.setConcentrationWidthPerc(0);
    Photon& p = shootPhoton(85, 95, 85, 105);
    director.processPhoton(p);
    // A share of 0 shrinks the exit to a single point, the centre.
    EXPECT_EQ(p.oldx, 100);
}

TEST_F(RecolouringTest, ConcentrationShareIsClampedAndFollowsTheSize) {
    Director director(100, 100, 20, 0, 0.5, true);
    director.setConcentrationWidthPerc(1.5);
    EXPECT_EQ(director.concentrationWidthPerc(), 1);
    director.setConcentrationWidthPerc(-0.2);
    EXPECT_EQ(director.concentrationWidthPerc(), 0);
    director.setConcentrationWidthPerc(0.25);
    // The share is what is kept, and the width is worked out anew: 2 * 40 * 0.25 = 20.
    director.setRadius(40);
    EXPECT_DOUBLE_EQ(director.concentrationWidthPerc(), 0.25);
    EXPECT_DOUBLE_EQ(director.concentrationWidth(), 20);
    director.setAngle(PI / 3);
    // The vector has the length of the width and lies along the segment, so it has to follow each
    // turn.
    EXPECT_NEAR(director.concentratorDimensions.x, 20 * std::cos(PI / 3), 1e-12);
    EXPECT_NEAR(director.concentratorDimensions.y, 20 * std::sin(PI / 3), 1e-12);
    EXPECT_TRUE(director.setProperty("isConcentrator", 0));
    EXPECT_FALSE(director.isConcentrator);
}

}  // namespace
