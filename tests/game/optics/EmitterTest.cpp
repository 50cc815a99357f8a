/*
 * Checks how an emitter creates photons: how many per step, from which random draws, and with what
 * position, direction and cluster. Some tests register the emitter with the space and step the
 * world; others call update() directly, so that photons can be inspected as emitted. Random draws
 * are counted or replayed from a seed, which makes their number and order part of what is tested.
 * The harness renderer counts sprites added and removed, so creation and removal can be matched.
 */
#include "game/optics/Emitter.h"

#include "game/Space.h"
#include "game/math.h"
#include "platform/Random.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using game::Emitter;
using game::Photon;
using game::Space;

constexpr double PI = std::numbers::pi;

class EmitterTest : public ::testing::Test {
protected:
    // The space and the caller share the emitter, so a test can still change it or remove it after
    // it has been registered.
    std::shared_ptr<Emitter> add(int x, int y, double radius, double angle, double spread, double speed,
                                 std::uint32_t color, std::uint32_t flux) {
        auto e = std::make_shared<Emitter>(x, y, radius, angle, spread, speed, color, flux);
        world.space().addOpticPart(e);
        return e;
    }
    test_support::GameWorldHarness world;  // 640 x 480
};

TEST_F(EmitterTest, FluxPhotonsEveryStepNoneCarriedOver) {
    for (std::uint32_t flux : {0u, 1u, 3u, 17u}) {
        SCOPED_TRACE(flux);
        // The reset takes out the previous case's emitter, and the step after it settles the space
        // before the counter is read; otherwise the old flux would be added to this case.
        world.space().reset();
        world.step();
        // The renderer's counter runs on across the cases, so differences are compared.
        const int before = world.renderer.added;
        add(320, 240, 20, 0, 0.2, 1, Space::RED, flux);
        world.step();
        EXPECT_EQ(world.renderer.added - before, static_cast<int>(flux));
        world.step(4);
        // One step plus four gives 5 * flux. At speed 1 no photon gets from the middle to an edge
        // in that time, so the space still holds the full number.
        EXPECT_EQ(world.renderer.added - before, static_cast<int>(5 * flux));
        EXPECT_EQ(world.space().photons().size(), 5 * flux);
    }
}

// Every number of an emitted photon, worked out from the draws the emitter
// must make: per photon a direction draw, then a start-point draw, then two
// entries of the random table for the stagger.
TEST_F(EmitterTest, EmissionFollowsItsDrawsExactly) {
    constexpr std::uint32_t FLUX = 5;
    platform::Random::seed(99);
    std::vector<double> draws;
    // Records the sequence in advance: 512 draws that fill the table, then two for each photon.
    // Seeding again with the same number makes the emitter receive exactly these values.
    for (int i = 0; i < 512 + 2 * static_cast<int>(FLUX); ++i) draws.push_back(platform::Random::uniform());
    platform::Random::seed(99);
    game::math::reset();  // the table is draws[0..511]

    auto e = std::make_shared<Emitter>(300, 200, 40, 0.5, 0.25, 3, Space::BLUE, FLUX);
    // Called directly instead of through a step, so the photons are seen before anything moves
    // them.
    e->update();
    const game::PhotonList& photons = world.space().photons();
    ASSERT_EQ(photons.size(), FLUX);
    for (std::uint32_t i = 0; i < FLUX; ++i) {
        SCOPED_TRACE(i);
        const double u1 = draws[512 + 2 * i];
        const double u2 = draws[512 + 2 * i + 1];
        // The spread is a share of the full circle: 0.25 gives a fan of pi/2 in total. A draw of
        // 0.75 turns the photon by 0.25 * 0.25 * 2 pi = pi/8 from the normal. The comparisons
        // below are exact, so the order of the operations has to match the emitter's.
        const double dir = e->anglePI + (u1 - 0.5) * 0.25 * PI * 2;
        // Runs from -20 up to 20; doubled below, it reaches from one end of the segment to the
        // other.
        const double k = (u2 - 0.5) * 40;
        const double startX = 300 + k * 2 * std::cos(0.5);
        const double startY = 200 + k * 2 * std::sin(0.5);
        const Photon& p = photons[i];
        EXPECT_EQ(p.a(), dir);
        EXPECT_EQ(p.s(), 3);
        EXPECT_EQ(p.c, Space::BLUE);
        // The old position lies one full step behind the start point, while the new one lies a
        // random part of a step ahead of it.
        EXPECT_EQ(p.oldx, startX - p.vx);
        EXPECT_EQ(p.oldy, startY - p.vy);
        // After a reset the table is read from entry 1, not 0: photon 0 takes entries 1 and 2,
        // photon 1 takes 3 and 4. x and y use different entries, so the stagger is not exactly
        // along the path.
        EXPECT_EQ(p.x, startX + draws[2 * i + 1] * p.vx);
        EXPECT_EQ(p.y, startY + draws[2 * i + 2] * p.vy);
        // The cluster belongs to the start point and not to the staggered position; shifting by 6
        // divides by the cluster size of 64.
        EXPECT_EQ(p.cluster, &world.space().cluster(static_cast<int>(startX) >> 6, static_cast<int>(startY) >> 6));
    }
}

TEST_F(EmitterTest, SpreadZeroSendsEveryPhotonAlongTheNormal) {
    auto e = add(320, 240, 30, 0, 0, 4, Space::GREEN, 6);
    world.step();
    for (std::uint32_t i = 0; i < world.space().photons().size(); ++i) {
        const Photon& p = world.space().photons()[i];
        EXPECT_EQ(p.a(), PI / 2);  // straight down the screen
        // The draw can be 0 but not 1, so the left end is included and the right end is not.
        EXPECT_GE(p.x, 290);
        EXPECT_LT(p.x, 350);
        EXPECT_GT(p.y, 240);
    }
}

TEST_F(EmitterTest, RadiusZeroStartsAtTheCentreWithOneDrawPerPhoton) {
    struct Case {
        double radius;
        std::uint64_t drawsPerPhoton;
    };
    // A radius that is not above zero skips the start-point draw, and NaN falls into that group.
    // The stagger reads the table and so adds nothing to the draw count.
    const Case kCases[] = {{0, 1}, {std::nan(""), 1}, {10, 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.radius);
        world.space().reset();
        world.step();
        auto e = std::make_shared<Emitter>(320, 240, c.radius, 0, 0.5, 2, Space::RED, 4);
        const auto before = platform::Random::drawCount();
        e->update();
        EXPECT_EQ(platform::Random::drawCount() - before, 4 * c.drawsPerPhoton);
        if (c.drawsPerPhoton == 1) {
            const game::PhotonList& photons = world.space().photons();
            // The old position plus the velocity gives back the start point, here the centre.
            for (std::uint32_t i = 0; i < photons.size(); ++i) EXPECT_EQ(photons[i].oldx + photons[i].vx, 320);
        }
    }
}

TEST_F(EmitterTest, DisabledCreatesNothingAndResumes) {
    auto e = add(320, 240, 20, 0, 0.1, 2, Space::WHITE, 2);
    e->enabled = false;
    const auto draws = platform::Random::drawCount();
    world.step(3);
    EXPECT_EQ(world.space().photons().size(), 0u);
    // A disabled emitter must not draw at all, or switching one off would shift the random
    // sequence for the other elements.
    EXPECT_EQ(platform::Random::drawCount(), draws);
    e->enabled = true;
    world.step();
    // Just one step's flux: the three disabled steps are not made up for.
    EXPECT_EQ(world.space().photons().size(), 2u);
    EXPECT_EQ(e->flux, 2u);
    EXPECT_EQ(e->color, Space::WHITE);
}

TEST_F(EmitterTest, StartsOutsideTheWorldAreStillBorn) {
    // Segment from x = -45 to x = 55; photons head down.
    auto e = add(5, 240, 50, 0, 0, 1, Space::RED, 40);
    e->update();
    int stillBorn = 0;
    for (std::uint32_t i = 0; i < world.space().photons().size(); ++i) {
        const Photon& p = world.space().photons()[i];
        if (p.queued()) ++stillBorn;
        // The old position plus the velocity is the start point again. A start at x = 0 already
        // counts as outside, and such a photon is queued for removal as soon as it is created.
        EXPECT_EQ(p.queued(), p.oldx + p.vx <= 0);
    }
    ASSERT_GT(stillBorn, 0);
    EXPECT_EQ(world.renderer.added, 40);  // every photon got its sprite
    // Without the emitter the next step creates no photons, so it shows the removal of the queued
    // ones alone.
    world.space().removeOpticPart(e.get());
    world.step();
    EXPECT_EQ(world.space().photons().size(), static_cast<std::uint32_t>(40 - stillBorn));
    EXPECT_EQ(world.renderer.removedColors.size(), static_cast<std::size_t>(stillBorn));
    EXPECT_EQ(world.renderer.faults, 0);
}

TEST_F(EmitterTest, LaterElementsSeeTheNewPhotonsInTheSameStep) {
    auto probe = std::make_shared<test_support::PhotonProbe>(320, 240, 40);
    add(320, 240, 20, 0, 0.1, 2, Space::RED, 3);
    // The order of registration decides, not that of construction: the emitter was added first, so
    // its photons exist when the probe is updated.
    world.space().addOpticPart(probe);
    world.step();
    EXPECT_EQ(probe->seen.size(), 3u);
}

TEST_F(EmitterTest, ConstructorAndPropertiesByName) {
    Emitter e(100, 120, 30, 1.0, 0.2, 3.5, Space::GREEN, 2);
    EXPECT_EQ(e.toString(), "Emitter");
    EXPECT_EQ(e.x(), 100);
    EXPECT_EQ(e.radius(), 30);
    EXPECT_DOUBLE_EQ(e.A.x, 100 + std::cos(1.0) * 30);
    EXPECT_EQ(e.lockedPositionCenter, platform::Point(100, 120));
    EXPECT_EQ(e.originalAngle, 1.0);
    EXPECT_TRUE(e.enabled);

    struct Case {
        const char* name;
        double written;
        double read;
    };
    // Properties travel as doubles. The flux is cut to a whole number, 2.7 to 2, and enabled reads
    // back as 0 or 1.
    const Case kCases[] = {
        {"flux", 2.7, 2}, {"color", 0x1111FF, 0x1111FF}, {"spread", 0.05, 0.05},
        {"speed", 6, 6},  {"enabled", 0, 0},             {"angle", 2.0, 2.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(e.setProperty(c.name, c.written));
        EXPECT_EQ(e.getProperty(c.name), c.read);
    }
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.flux, 2u);
}

}  // namespace
