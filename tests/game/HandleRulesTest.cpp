/*
 * Checks the rules that turn a player's drags and taps on a handle into allowed values, and those
 * that draw and accept scrambled starting values. The functions take plain numbers and return
 * results, so each test is a table of inputs with the answer worked out by hand. Positions, angles
 * and sizes are clamped; parameters, colours and flags step through cycles instead. A bound that
 * is not a number means no bound at all, and many tables have a row for it.
 */
#include "game/HandleRules.h"

#include "game/Space.h"
#include "game/optics/AbstractOpt.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

namespace {

using game::HandleRules;
using platform::Point;

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A 256 x 192 stage whose handles keep 11 px from the edges, a lock circle
// around its centre.
constexpr double W = 256;
// With a width of 256 this makes the diagonal exactly 320 px, the diag the later tests use.
constexpr double H = 192;
constexpr double MARGIN = 11;
const Point CENTRE(128, 96);

TEST(HandleRules, MoveIsWholePixelsInTheCircleAndTheMargin) {
    struct Case {
        const char* name;
        double lockRadius;  // px
        Point wanted;
        Point expected;
    };
    // The wanted place is truncated first, then pulled onto the circle, truncated again and last
    // kept inside the margin. (228.5, 196.5) becomes (228, 196), which is 100 px off on each axis;
    // scaled to radius 32 that is 22.6 px, so (150.6, 118.6) and finally (150, 118). Truncating
    // first matters for (158.9, 96.9): pulled in untruncated it would end at x = 157, not 158.
    const Case cases[] = {
        {"inside, truncated", 100, {140.7, 100.2}, {140, 100}},
        {"on the circle stays", 30, {158, 96}, {158, 96}},
        {"truncated onto the circle stays", 30, {158.9, 96.9}, {158, 96}},
        {"a pixel beyond is pulled back", 30, {159, 96}, {158, 96}},
        {"outside diagonally, along the line from the centre", 32, {228.5, 196.5}, {150, 118}},
        {"onto the circle first, then the margin", 120, {0.5, 40.5}, {18, 47}},
        {"left and bottom margins beat the circle", 320, {3.5, 190.5}, {MARGIN, H - MARGIN}},
        {"right and top margins", 320, {250.5, 5.5}, {W - MARGIN, MARGIN}},
        {"on the margins stays", 320, {MARGIN, H - MARGIN}, {MARGIN, H - MARGIN}},
        {"negative places truncate towards zero, then the margin", 320, {-0.9, -20.5}, {MARGIN, MARGIN}},
        {"radius 0 pins to the centre", 0, {30.5, 20.5}, CENTRE},
        {"no radius (not a number) leaves the circle out", NaN, {30.5, 20.5}, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point to = HandleRules::clampMove(c.wanted, CENTRE, c.lockRadius, W, H, MARGIN);
        // Compared exactly, because the results are whole pixels.
        EXPECT_EQ(to.x, c.expected.x);
        EXPECT_EQ(to.y, c.expected.y);
    }
}

TEST(HandleRules, MarginIsTheTextButtonHeightInWholePixels) {
    struct Case {
        double textButtonHeight;
        double expected;
    };
    // The fraction is dropped, not rounded, so 46.999 gives 46. A height that is not a number
    // gives 0, meaning no margin.
    const Case cases[] = {{46.08, 46}, {61.44, 61}, {11.52, 11}, {46.999, 46}, {NaN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textButtonHeight);
        EXPECT_EQ(HandleRules::margin(c.textButtonHeight), c.expected);
    }
}

TEST(HandleRules, TurnStaysWithinItsLimitAroundTheDocumentAngle) {
    struct Case {
        const char* name;
        double wanted;
        double original;
        double limit;  // units of pi
        double expected;
    };
    // The turn is measured the short way round. From 3.0 to -3.0 the plain difference is -6, but
    // one full turn added makes it 0.28, within the limit of 0.785. A clamped result is the
    // document angle plus or minus the limit and is not wrapped back: 3.0 + 0.1 * PI is about
    // 3.31, beyond pi.
    const Case cases[] = {
        {"free", 2.0, 0, 1, 2.0},
        {"on the limit stays", PI / 4, 0, 0.25, PI / 4},
        {"beyond the limit", 1.2, 0, 0.25, PI / 4},
        {"beyond the limit backwards", -1.2, 0, 0.25, -PI / 4},
        {"across pi counts the short way", -3.0, 3.0, 0.25, -3.0},
        {"across pi, clamped on the near side", -2.5, 3.0, 0.1, 3.0 + 0.1 * PI},
        {"across -pi, clamped on the near side", 2.5, -3.0, 0.1, -3.0 - 0.1 * PI},
        {"limit 0 holds the document angle", 0.5, 0.2, 0, 0.2},
        {"no limit (not a number) turns freely", 1.0, 0, NaN, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(HandleRules::clampTurn(c.wanted, c.original, c.limit), c.expected);
    }
}

TEST(HandleRules, SizeStaysWithinTheDiameterBoundsTheMinimumWinning) {
    // diag 320: a bound of 1 allows a radius of 80 px.
    struct Case {
        const char* name;
        double wanted;
        double min, max;
        double expected;
    };
    // A bound is a diameter as a share of half the diagonal, so its radius is bound * 320 / 4:
    // 0.25 gives 20 px and 0.5 gives 40. With crossed bounds the maximum would cut 30 down to 20,
    // but the minimum has the last word and lifts it to 40.
    const Case cases[] = {
        {"between", 30, 0.25, 0.5, 30},
        {"on the maximum", 40, 0.25, 0.5, 40},
        {"beyond the maximum", 100, 0.25, 0.5, 40},
        {"on the minimum", 20, 0.25, 0.5, 20},
        {"inside the minimum", 5, 0.25, 0.5, 20},
        {"crossed bounds give the minimum", 30, 0.5, 0.25, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRules::clampRadius(c.wanted, 320, c.min, c.max), c.expected);
    }
    EXPECT_EQ(HandleRules::radiusLimit(320, 0.5), 40);
    // The lock is a share of the whole diagonal, 320 * 0.1, without the division by 4 that the
    // size bounds get.
    EXPECT_EQ(HandleRules::lockRadius(320, 0.1), 32);
}

TEST(HandleRules, ScrambledPositionIsTakenAwayFromTheStartAndInsideTheWorld) {
    // Lock radius 32 px: the scrambling moves at least 9.6 px, whole pixels.
    struct Case {
        const char* name;
        Point candidate;
        bool taken;
    };
    // The distance is cut to whole pixels before it is compared with 9.6, so 10 passes and 9.99
    // does not. The world's edges belong to it. The corners lie 160 px from the start, far outside
    // the lock, and are still taken: this check sets a least distance and leaves the greatest to
    // the draw. A place that is not a number fails.
    const Case cases[] = {
        {"far enough", {128, 116}, true},
        {"10 px away", {138, 96}, true},
        {"9.99 px counts as 9", {137.99, 96}, false},
        {"on the start", {128, 96}, false},
        {"on the world's left and top edges", {0, 0}, true},
        {"on the world's right and bottom edges", {W, H}, true},
        {"just off the right edge", {W + 0.001, 96}, false},
        {"just above the top edge", {128, -0.001}, false},
        {"not a number", {NaN, NaN}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRules::takesScrambledPosition(c.candidate, CENTRE, 32, W, H), c.taken);
    }
}

TEST(HandleRules, ScrambledDrawsSpanTheLock) {
    struct PositionCase {
        double u1, u2;
        Point expected;
    };
    // diag 320, lock 0.1: a circle of 32 px around the centre.
    const PositionCase positions[] = {{0.3, 0, CENTRE}, {0, 1, {160, 96}}, {0.25, 1, {128, 128}}, {0.5, 0.5, {112, 96}}};
    for (const PositionCase& c : positions) {
        SCOPED_TRACE(testing::Message() << "u1 " << c.u1 << ", u2 " << c.u2);
        const Point p = HandleRules::scrambledPosition(CENTRE, 320, 0.1, c.u1, c.u2);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
    // Diameter bounds 0.25 to 0.5 of diag 320: radii 20 to 40 px.
    EXPECT_EQ(HandleRules::scrambledRadius(320, 0.25, 0.5, 0), 20);
    EXPECT_EQ(HandleRules::scrambledRadius(320, 0.25, 0.5, 0.5), 30);
    EXPECT_EQ(HandleRules::scrambledRadius(320, 0.25, 0.5, 1), 40);
}

TEST(HandleRules, ScrambledSizeAndAngleMoveAtLeastTheirShare) {
    struct Case {
        const char* name;
        double candidate;
        bool taken;
    };
    // From a radius of 40 px: at least 8 px.
    const Case radii[] = {
        {"8 px larger", 48, true},      {"8 px smaller", 32, true},
        {"7.9 px larger", 47.9, false}, {"unchanged", 40, false},
        {"infinite", std::numeric_limits<double>::infinity(), false}, {"not a number", NaN, false},
    };
    for (const Case& c : radii) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRules::takesScrambledRadius(c.candidate, 40), c.taken);
    }
    // From angle 1 with maxDeltaRotation 0.25: at least 0.1 rad (the share
    // read as radians).
    const Case angles[] = {
        {"0.1 rad on", 1.1, true},      {"0.15 rad back", 0.85, true}, {"0.09 rad on", 1.09, false},
        {"0.05 rad back", 0.95, false}, {"unchanged", 1.0, false},     {"the whole limit", 1 + 0.25 * PI, true},
    };
    for (const Case& c : angles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HandleRules::takesScrambledAngle(c.candidate, 1.0, 0.25), c.taken);
    }
}

TEST(HandleRules, ParameterStepsRunFromTheMinimumToExactlyTheMaximum) {
    struct Case {
        const char* name;
        double min;
        double max;
        std::array<double, 4> expected;  // the middle two within 1e-12
    };
    // Step k is the minimum plus k thirds of the range, so 1 to 4 gives 1, 2, 3, 4. The sign of
    // the range carries through, and a maximum below the minimum counts down.
    const Case cases[] = {
        {"whole thirds", 1, 4, {1, 2, 3, 4}},
        {"from a half", 0.5, 3.5, {0.5, 1.5, 2.5, 3.5}},
        {"falling range", 4, 1, {4, 3, 2, 1}},
        // Three thirds of these ranges, added to the minimum, miss the
        // maximum in the last bits; the top step is the maximum itself.
        {"up to 0", -0.09, 0, {-0.09, -0.06, -0.03, 0}},
        {"up to 0.45", 0.15, 0.45, {0.15, 0.25, 0.35, 0.45}},
        {"up to 0.8", -0.4, 0.8, {-0.4, 0, 0.4, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<double, 4> steps = HandleRules::parameterSteps(c.min, c.max);
        // The outer steps are compared exactly, because they have to be the bounds themselves; the
        // inner two come from a division and may be off in the last bits.
        EXPECT_EQ(steps[0], c.expected[0]);
        EXPECT_NEAR(steps[1], c.expected[1], 1e-12);
        EXPECT_NEAR(steps[2], c.expected[2], 1e-12);
        EXPECT_EQ(steps[3], c.expected[3]);
    }
}

TEST(HandleRules, ParameterCyclesWhenEitherBoundIsANumberOtherThanZero) {
    struct Case {
        double min;
        double max;
        bool cycles;
    };
    // Equal bounds such as 1 and 1 still cycle, though each step then has the same value. NaN
    // differs from 0 in a plain comparison, so it has to be excluded by name, or {0, NaN} would
    // count as cycling.
    const Case cases[] = {{0, 0.09, true},  {-0.1, 0, true}, {1, 1, true},   {NaN, 2, true},
                          {0, 0, false},    {0, NaN, false}, {NaN, NaN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " to " << c.max);
        EXPECT_EQ(HandleRules::parameterCycles(c.min, c.max), c.cycles);
    }
}

TEST(HandleRules, PickerColoursAndTheEmittersTurnHandle) {
    const std::array<std::uint32_t, 4> order = {game::Space::RED, game::Space::BLUE, game::Space::GREEN,
                                                game::Space::WHITE};
    // This order is the meaning of a value ID: the three-colour picker uses the first three
    // entries and the four-colour one adds white. Reordering it would change which colour each ID
    // stands for.
    EXPECT_EQ(HandleRules::pickerColours(), order);
    EXPECT_EQ(HandleRules::pickerColourCount("UI_ColorPicker3"), 3);
    EXPECT_EQ(HandleRules::pickerColourCount("UI_ColorPicker4"), 4);
    EXPECT_EQ(HandleRules::pickerColourCount("UI_Force"), 0);
    // A colour's place in its picker's cycle, when the picker offers it.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double colour = order[static_cast<std::size_t>(k)];
        EXPECT_EQ(HandleRules::pickerValueID("UI_ColorPicker4", colour), k);
        // White has place 3, which the three-colour picker does not offer, so the answer there is
        // no ID rather than one past the end of its cycle.
        EXPECT_EQ(HandleRules::pickerValueID("UI_ColorPicker3", colour), k < 3 ? std::optional<int>(k) : std::nullopt);
        EXPECT_EQ(HandleRules::pickerValueID("UI_Force", colour), std::nullopt);
    }
    EXPECT_EQ(HandleRules::pickerValueID("UI_ColorPicker4", 0x123456), std::nullopt);
    // The emitter's handle stands a quarter turn ahead of its angle; a
    // mirror's is its end A, on its angle.
    EXPECT_EQ(HandleRules::turnHandleOffset("Emitter"), PI / 2);
    EXPECT_EQ(HandleRules::turnHandleOffset("Mirror"), 0);
}

TEST(HandleRules, EachParameterTypeTapsItsPropertyRoundItsCycle) {
    using Tap = HandleRules::Tap;
    struct Case {
        const char* type;
        const char* className;
        bool straight;
        double min;
        double max;
        Tap tap;
        std::optional<std::string> property;
        int cycle;  // taps that bring the handle back round
    };
    // The handle type alone does not settle the property: UI_Force is speed on an Emitter, force
    // on a Magnet and nothing on a RoundBlackBody. An empty property marks a known handle that
    // changes nothing, while no value at all marks an unknown type. A stepped handle has four
    // values if its bounds cycle and one if they are both 0 or not numbers. Colours, back states
    // and toggles have cycles of fixed length and ignore the bounds.
    const Case cases[] = {
        {"UI_ColorPicker3", "Receiver", false, 0, 0, Tap::Colour, "color", 3},
        {"UI_ColorPicker4", "Emitter", true, 0, 0, Tap::Colour, "color", 4},
        {"UI_OnewayBlackBack", "Mirror", true, 0, 0, Tap::BackState, "backState", 3},
        {"UI_OnewayBlackBack", "LensMirror", true, 1, 2, Tap::BackState, "backState", 3},
        {"UI_BackBlack", "SegmentBlackBody", true, 0, 0, Tap::Toggle, "oneway", 2},
        {"UI_Concentrator", "Director", true, 1, 4, Tap::Toggle, "isConcentrator", 2},
        {"UI_Transparent", "Receiver", false, 0, 0, Tap::Toggle, "transparent", 2},
        {"UI_Force", "Moderator", true, 0.5, 2, Tap::Step, "speed", 4},
        {"UI_Force", "Emitter", true, 0, 0, Tap::Step, "speed", 1},
        {"UI_Force", "Magnet", false, -2, 2, Tap::Step, "force", 4},
        {"UI_Force", "RoundBlackBody", false, 1, 4, Tap::Nothing, "", 1},
        {"UI_Diffuser", "Emitter", true, 0, 0.2, Tap::Step, "spread", 4},
        {"UI_Diffuser", "Luminophore", false, 0, 0.2, Tap::Step, "diffuse", 4},
        {"UI_Flux", "Emitter", true, 1, 4, Tap::Step, "flux", 4},
        {"UI_Flux", "Emitter", true, NaN, NaN, Tap::Step, "flux", 1},
        {"UI_IOR", "Prism", true, 1, 2, Tap::Step, "spread", 4},
        {"UI_IOR", "Lens", false, 1, 2, Tap::Step, "ior", 4},
        {"UI_EmittingWidth", "Director", true, 0.1, 1, Tap::Step, "concentrationWidthPerc", 4},
        {"UI_Separator", "Prism", true, 0, 1, Tap::Step, "separation", 4},
        {"UI_Gravity", "Magnet", false, 1, 2, Tap::Step, std::nullopt, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " on a " << c.className);
        EXPECT_EQ(HandleRules::tapOf(c.type, c.className, c.straight), c.tap);
        EXPECT_EQ(HandleRules::handleProperty(c.type, c.className, c.straight), c.property);
        EXPECT_EQ(HandleRules::tapCycle(c.type, c.className, c.straight, c.min, c.max), c.cycle);
        // The scrambling draws the handle's property, but leaves the back
        // sides to the player.
        const bool backSide = c.tap == Tap::BackState || c.property == "oneway";
        EXPECT_EQ(HandleRules::choosesBackSide(c.type), backSide);
        // Ties two separate lookups together: for these rows the scrambling must name the same
        // property as the handle, or an empty one for a back side. A new handle type has to be
        // entered in both.
        EXPECT_EQ(game::AbstractOpt::parameterProperty(c.type, c.className, c.straight),
                  backSide ? std::optional<std::string>("") : c.property);
    }
}

TEST(HandleRules, TapsGoRoundAndCountTheWayFromOneValueToAnother) {
    for (int count = 1; count <= 4; ++count) {
        for (int from = 0; from < count; ++from) {
            SCOPED_TRACE(testing::Message() << "from " << from << " of " << count);
            int id = from;
            // Two full rounds, so the wrap from the last ID to 0 is crossed twice. Starting at 2
            // of 3 the IDs run 2, 0, 1, 2, and the way from 2 to 0 counts as 1 tap, not -2. A full
            // round counts as 0.
            for (int taps = 0; taps <= 2 * count; ++taps) {
                EXPECT_GE(id, 0);
                EXPECT_LT(id, count);
                EXPECT_EQ(HandleRules::tapsBetween(from, id, count), taps % count);
                id = HandleRules::nextValueID(id, count);
            }
        }
    }
}

TEST(HandleRules, BackStatesAreOneToThreeAndFlagsFlip) {
    for (int valueID = 0; valueID < HandleRules::BACK_STATES; ++valueID) {
        SCOPED_TRACE(valueID);
        // Value IDs start at 0 but the stored states at 1, so the two conversions must undo each
        // other.
        EXPECT_EQ(HandleRules::backState(valueID), valueID + 1);
        EXPECT_EQ(HandleRules::backStateValueID(HandleRules::backState(valueID)), valueID);
    }
    // States outside 1 to 3 have no ID, and neither has a fraction: 2.5 must not be cut down to 2.
    // Callers get an empty result they have to handle.
    for (const double refused : {0.0, 4.0, 2.5, -1.0, NaN}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(HandleRules::backStateValueID(refused), std::nullopt);
    }
    struct Case {
        double flag;
        double toggled;
        int index;
    };
    // A flag's place in its two-step cycle is the flag itself, 0 or 1, and toggling twice brings
    // it back, which matches the cycle of 2 expected for toggles above.
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}}) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(HandleRules::toggled(c.flag), c.toggled);
        EXPECT_EQ(HandleRules::toggleIndex(c.flag), c.index);
        EXPECT_EQ(HandleRules::toggled(HandleRules::toggled(c.flag)), c.flag);
    }
}

}  // namespace
