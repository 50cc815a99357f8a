/*
 * Checks how optical elements scramble their own position, size, angle and one parameter through
 * applyRandomValues. A test sets a lock flag together with its limits, runs the scramble and
 * checks that the result lies within those limits and differs enough from the starting value. The
 * random generator is global, so tests that sample outcomes reseed it before each run, and others
 * compare its draw count to prove that nothing, or a bounded number, was drawn. The last part
 * covers failures and locks that cannot be satisfied.
 */
#include "game/optics/AbstractOpt.h"

#include "engine/errors/Error.h"
#include "game/Space.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/Emitter.h"
#include "game/optics/Receiver.h"
#include "platform/Random.h"
#include "support/GameWorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>

namespace {

using game::AbstractOpt;
using game::Emitter;
using game::Receiver;
using game::Space;

constexpr double PI = std::numbers::pi;
// Enough runs for the tests that expect every possible outcome to turn up: with three equally
// likely values, a miss over 60 runs is practically ruled out. The seeds are fixed at 1 to 60, so
// the outcome repeats.
constexpr int SEEDS = 60;

// A bare segment that adds only its name. It inherits the base constructors, so tests build it
// from centre, radius and angle.
class Segment : public game::AbstractSegmOpt {
public:
    using AbstractSegmOpt::AbstractSegmOpt;
    [[nodiscard]] std::string toString() const override { return "Segment"; }
};

// Scrambles freshly made elements under many seeds; the world is 640 x 480
// (diagonal 800 pixels).
class ScramblingTest : public ::testing::Test {
protected:
    test_support::GameWorldHarness world;
};

TEST_F(ScramblingTest, PositionLandsInItsCircleAwayFromTheStartAndInsideTheWorld) {
    struct Case {
        const char* what;
        double startX, startY, centreX, centreY, radius;  // radius as a fraction of the diagonal
    };
    const Case kCases[] = {
        {"centred", 320, 240, 320, 240, 0.1},
        {"start off the centre", 300, 250, 320, 240, 0.05},
        {"circle over the corner", 20, 20, 10, 10, 0.1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (int seed = 1; seed <= SEEDS; ++seed) {
            // Seeding right before the scramble ties each outcome to its seed, so a single failing
            // seed can be replayed alone.
            platform::Random::seed(static_cast<std::uint64_t>(seed));
            AbstractOpt o(c.startX, c.startY, 10);
            o.positionLocked = true;
            o.lockedPositionCenter = platform::Point(c.centreX, c.centreY);
            o.lockedPositionRadius = c.radius;
            o.applyRandomValues();
            const double fromCentre = std::hypot(o.x() - c.centreX, o.y() - c.centreY);
            const double fromStart = std::hypot(o.x() - c.startX, o.y() - c.startY);
            ASSERT_LE(fromCentre, 800 * c.radius + 1e-9);
            // The move must cover at least 0.3 of the circle's radius, counted in whole pixels.
            // With a radius of 0.1 the circle measures 80 pixels, so the element has to end 24 or
            // more from its start.
            ASSERT_GE(std::floor(fromStart), 800 * c.radius * 0.3);
            // Matters for the corner case, whose circle around (10, 10) reaches 70 pixels beyond
            // the left and top edges; candidates out there must be rejected.
            ASSERT_TRUE(o.x() >= 0 && o.x() <= 640 && o.y() >= 0 && o.y() <= 480);
            // After the move the element must still be entered in at least one cluster.
            ASSERT_EQ(o.clusters.empty(), false);
        }
    }
}

TEST_F(ScramblingTest, SizeLandsInItsRangeAtLeastAFifthAway) {
    for (int seed = 1; seed <= SEEDS; ++seed) {
        platform::Random::seed(static_cast<std::uint64_t>(seed));
        Segment s(320, 240, 40, 0.5);
        s.diameterLocked = true;
        // One unit of locked diameter equals 200 pixels of radius here, hence 0.1 for 20 and 0.3
        // for 60.
        s.lockedMinDiameter = 0.1;  // radius 20 .. 60
        s.lockedMaxDiameter = 0.3;
        s.applyRandomValues();
        ASSERT_GE(s.radius(), 20);
        ASSERT_LT(s.radius(), 60);
        // A fifth of the old radius of 40 is 8, so the result lies in 20 to 32 or in 48 to 60.
        ASSERT_GE(std::abs(s.radius() - 40), 8);
        // The end points have to follow the new radius; a stale A or B would show up as a wrong
        // length.
        ASSERT_NEAR(std::hypot(s.A.x - s.B.x, s.A.y - s.B.y), 2 * s.radius(), 1e-9);
    }
}

TEST_F(ScramblingTest, AngleTurnsWithinItsLimitAndNotTooLittle) {
    std::set<bool> sides;
    for (int seed = 1; seed <= SEEDS; ++seed) {
        platform::Random::seed(static_cast<std::uint64_t>(seed));
        Segment s(320, 240, 40, 1.0);
        s.rotationLocked = true;
        s.lockedMaxDeltaRotation = 0.25;
        s.applyRandomValues();
        const double turn = s.angle() - 1.0;
        // The limit is a fraction of half a turn: 0.25 allows up to 0.785 rad either way. The
        // lower bound checked next is 0.4 * 0.25 = 0.1 rad, without the factor pi.
        ASSERT_LE(std::abs(turn), 0.25 * PI + 1e-12);
        ASSERT_GE(std::abs(turn), 0.4 * 0.25);
        sides.insert(turn > 0);
    }
    // Turns in both directions must occur among the seeds.
    EXPECT_EQ(sides.size(), 2u);
}

// A round element has no angle to turn. The lock must not use up a draw either, since that would
// shift the random sequence for whatever is scrambled next.
TEST_F(ScramblingTest, RotationLockOnARoundElementDrawsNothing) {
    AbstractOpt o(100, 100, 10);
    o.rotationLocked = true;
    o.lockedMaxDeltaRotation = 0.5;
    const auto draws = platform::Random::drawCount();
    o.applyRandomValues();
    EXPECT_EQ(platform::Random::drawCount(), draws);
}

TEST_F(ScramblingTest, ParameterMovesToAnotherOfItsFourValues) {
    // Values [1, 2, 3, 4] and a current 2.4: the nearest is index 1, so the new
    // value is 1, 3 or 4.
    std::set<double> results;
    for (int seed = 1; seed <= SEEDS; ++seed) {
        platform::Random::seed(static_cast<std::uint64_t>(seed));
        Emitter e(320, 240, 20, 0, 2.4, 2, Space::RED, 1);
        e.parameterLocked = true;
        e.lockedParameterType = "UI_Diffuser";
        e.lockedParameterValues = {1, 2, 3, 4};
        e.applyRandomValues();
        ASSERT_NE(e.spread, 2.0);
        // currentValueID has to name the list entry that was applied, so that index and property
        // stay in step.
        ASSERT_EQ(e.lockedParameterValues[static_cast<std::size_t>(e.currentValueID)], e.spread);
        results.insert(e.spread);
    }
    EXPECT_EQ(results, (std::set<double>{1, 3, 4}));
}

// Each type name selects one property of the emitter. The values 10 to 40 differ from the starting
// speed, spread and flux, so the property changes whichever entry is picked.
TEST_F(ScramblingTest, ParameterTypesPickTheirProperty) {
    struct Case {
        const char* type;
        const char* property;  // on an emitter
    };
    const Case kCases[] = {
        {"UI_Force", "speed"}, {"UI_Diffuser", "spread"}, {"UI_Flux", "flux"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        Emitter e(320, 240, 20, 0, 0.5, 5, Space::RED, 7);
        e.parameterLocked = true;
        e.lockedParameterType = c.type;
        e.lockedParameterValues = {10, 20, 30, 40};
        const double before = *e.getProperty(c.property);
        e.applyRandomValues();
        const double after = *e.getProperty(c.property);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, e.lockedParameterValues[static_cast<std::size_t>(e.currentValueID)]);
    }
}

TEST_F(ScramblingTest, FluxIsTruncatedByItsOwnType) {
    Emitter e(320, 240, 20, 0, 0.5, 5, Space::RED, 1);
    e.parameterLocked = true;
    e.lockedParameterType = "UI_Flux";
    e.lockedParameterValues = {1.5, 2.5, 3.5, 4.5};
    e.applyRandomValues();
    // flux drops the fraction when it is assigned, so an entry of 2.5 is stored as 2, while the
    // list itself keeps 2.5.
    EXPECT_EQ(static_cast<double>(e.flux), std::trunc(e.lockedParameterValues[static_cast<std::size_t>(e.currentValueID)]));
}

// A colour scramble must leave the starting colour and reach exactly the listed ones. Receivers
// never become white, even with the four-colour picker; emitters do so only with that picker.
TEST_F(ScramblingTest, ColoursOfReceiversAndEmitters) {
    struct Case {
        const char* what;
        bool emitter;
        const char* picker;
        std::uint32_t start;
        std::set<std::uint32_t> possible;
    };
    const Case kCases[] = {
        {"receiver from white", false, "UI_ColorPicker3", Space::WHITE, {Space::RED, Space::GREEN, Space::BLUE}},
        {"receiver from red", false, "UI_ColorPicker4", Space::RED, {Space::GREEN, Space::BLUE}},
        {"emitter, four colours", true, "UI_ColorPicker4", Space::RED, {Space::GREEN, Space::BLUE, Space::WHITE}},
        // Its handle cycles three colours only: white would be a dead end.
        {"emitter, three colours", true, "UI_ColorPicker3", Space::RED, {Space::GREEN, Space::BLUE}},
        {"emitter, three colours, from white", true, "UI_ColorPicker3", Space::WHITE,
         {Space::RED, Space::GREEN, Space::BLUE}},
    };
    // Maps currentValueID to its colour: 0 is red, 1 blue, 2 green and 3 white.
    const std::uint32_t kOrder[] = {Space::RED, Space::BLUE, Space::GREEN, Space::WHITE};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::set<std::uint32_t> seen;
        for (int seed = 1; seed <= SEEDS; ++seed) {
            platform::Random::seed(static_cast<std::uint64_t>(seed));
            std::shared_ptr<AbstractOpt> o;
            if (c.emitter) o = std::make_shared<Emitter>(320, 240, 20, 0, 0.5, 2, c.start, 1);
            else o = std::make_shared<Receiver>(320, 240, 20, c.start);
            o->parameterLocked = true;
            o->lockedParameterType = c.picker;
            o->applyRandomValues();
            const auto color = static_cast<std::uint32_t>(*o->getProperty("color"));
            // Index and colour must agree after the scramble, as they do for numeric parameters.
            ASSERT_EQ(kOrder[o->currentValueID], color);
            seen.insert(color);
        }
        EXPECT_EQ(seen, c.possible);
    }
}

TEST_F(ScramblingTest, TypesWithoutAScrambledValueChangeNothing) {
    // These types are accepted as known but have no value to scramble, so they neither throw nor
    // draw.
    for (const char* type : {"UI_BackBlack", "UI_OnewayBlackBack"}) {
        SCOPED_TRACE(type);
        Segment s(100, 100, 10, 0.5);
        s.parameterLocked = true;
        s.lockedParameterType = type;
        const auto draws = platform::Random::drawCount();
        s.applyRandomValues();
        EXPECT_EQ(platform::Random::drawCount(), draws);
    }
    // "UI_Force" on a round element other than a magnet.
    Receiver r(100, 100, 10, Space::RED);
    r.parameterLocked = true;
    r.lockedParameterType = "UI_Force";
    // A receiver has no force to scramble, yet the type is a known one, so the call must pass
    // quietly.
    EXPECT_NO_THROW(r.applyRandomValues());
}

// Position is scrambled before the parameter, so the first element has already moved when its
// unknown type throws. The exception leaves the space's loop over its elements, and the second one
// is not scrambled.
TEST_F(ScramblingTest, AnUnknownTypeFailsAfterTheEarlierStepsAndStopsTheWorldsPass) {
    auto first = std::make_shared<Segment>(320, 240, 20, 0.5);
    first->positionLocked = true;
    first->lockedPositionRadius = 0.1;
    first->parameterLocked = true;
    first->lockedParameterType = "UI_Bogus";
    auto second = std::make_shared<Segment>(320, 240, 20, 0.5);
    second->diameterLocked = true;
    // This range means radii from 40 to 80, so a radius still at 20 proves that the second element
    // was left alone.
    second->lockedMinDiameter = 0.2;
    second->lockedMaxDiameter = 0.4;
    world.space().addOpticPart(first);
    world.space().addOpticPart(second);
    try {
        world.space().applyRandomValues();
        // FAIL records the failure and returns from the test, so the handler below is entered only
        // by a real exception.
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Unhandled parameter: UI_Bogus");
    }
    EXPECT_NE(first->x(), 320);     // moved before the failure
    EXPECT_EQ(second->radius(), 20);  // never reached
}

TEST_F(ScramblingTest, AParameterTheElementDoesNotHaveIsAClearError) {
    Emitter e(320, 240, 20, 0, 0.5, 2, Space::RED, 1);
    e.parameterLocked = true;
    // The type itself is known and maps to the property ior, which an emitter lacks, so the error
    // names the property and the element rather than an unhandled type.
    e.lockedParameterType = "UI_IOR";
    try {
        e.applyRandomValues();
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Property ior not found on Emitter");
    }
}

// Locks that no draw can satisfy: each loop gives up after a bounded number
// of draws and keeps the value it had.
TEST_F(ScramblingTest, RetryLoopsAreBounded) {
    struct Case {
        const char* what;
        void (*lock)(Segment&);
        // A position candidate costs two draws and a size candidate one; multiplied by
        // MAX_RANDOM_TRIES this gives the exact number of draws before giving up.
        std::uint64_t drawsPerTry;
    };
    const Case kCases[] = {
        {"circle wholly outside the world",
         [](Segment& s) {
             s.positionLocked = true;
             // The circle's radius is 40 pixels, so it reaches no further than -460 on either
             // axis.
             s.lockedPositionCenter = platform::Point(-500, -500);
             s.lockedPositionRadius = 0.05;
         },
         2},
        {"circle too small to move 0.3 of it",
         [](Segment& s) {
             s.positionLocked = true;
             s.lockedPositionRadius = 0.001;  // 0.8 pixels: every candidate truncates to 0
         },
         2},
        {"circle without a radius",
         [](Segment& s) {
             s.positionLocked = true;
             // NaN compares false with everything, so the loop must end by its count and must not
             // take such a candidate as valid.
             s.lockedPositionRadius = std::nan("");
         },
         2},
        {"size range within a fifth of the radius",
         [](Segment& s) {
             s.diameterLocked = true;
             // Lowest and highest radius are both 20, the current one, so each candidate changes
             // nothing, where at least 4 is needed.
             s.lockedMinDiameter = 0.1;  // radius 20 exactly
             s.lockedMaxDiameter = 0.1;
         },
         1},
        {"size range without numbers",
         [](Segment& s) {
             s.diameterLocked = true;
             s.lockedMinDiameter = std::nan("");
             s.lockedMaxDiameter = 0.3;
         },
         1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Segment s(320, 240, 20, 0.5);
        // Each lock function sets only the fields of its own case on a fresh segment, so no lock
        // carries over.
        c.lock(s);
        const auto draws = platform::Random::drawCount();
        s.applyRandomValues();
        EXPECT_EQ(platform::Random::drawCount() - draws, c.drawsPerTry * AbstractOpt::MAX_RANDOM_TRIES);
        EXPECT_EQ(s.x(), 320);
        EXPECT_EQ(s.y(), 240);
        EXPECT_EQ(s.radius(), 20);
    }
}

TEST_F(ScramblingTest, OneSeedOneResult) {
    // Seeds, builds and scrambles a fresh segment with three locks at once, so the seed is the
    // only thing that differs between calls.
    auto scrambled = [](std::uint64_t seed) {
        platform::Random::seed(seed);
        Segment s(320, 240, 40, 1.0);
        s.positionLocked = s.diameterLocked = s.rotationLocked = true;
        s.lockedPositionRadius = 0.1;
        s.lockedMinDiameter = 0.1;
        s.lockedMaxDiameter = 0.3;
        s.lockedMaxDeltaRotation = 0.3;
        s.applyRandomValues();
        return std::array<double, 4>{s.x(), s.y(), s.radius(), s.angle()};
    };
    EXPECT_EQ(scrambled(5), scrambled(5));
    // The arrays count as different as soon as one of the four values differs.
    EXPECT_NE(scrambled(5), scrambled(6));
}

}  // namespace
