/*
 * Checks the four moving lines that a moderator's view draws around its bar. A static function
 * turns the element's four locked values and the chosen index into one signed display value: its
 * sign gives the direction, positive for lines leaving the bar, and its size the period in
 * seconds. The first test covers that table alone; the fixture's tests then show a moderator, run
 * the juggler and the view frame by frame, and compare each line's offset and opacity with the
 * progress expected at that time.
 */
#include "game/graphics/optics/ModeratorBody.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Moderator.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using game::ModeratorBody;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// With k values below 1, an index i of k or more gives 1 - 0.25 (i - k), and a smaller one gives
// -(1 - 0.25 (k - 1 - i)). So the size is largest next to the boundary and falls by a quarter per
// step away from it. For {0.2, 0.6, 1.0, 1.4} k is 2: index 0 gives -0.75, index 1 gives -1, index
// 2 gives 1 and index 3 gives 0.75.
TEST(ModeratorBody, DisplayByValuesBelowOneAndChosenIndex) {
    struct Case {
        std::array<double, 4> values;
        std::array<double, 4> byIndex;  // display value for index 0..3
    };
    const Case cases[] = {
        {{1.5, 2, 2.5, 3}, {1, 0.75, 0.5, 0.25}},
        {{0.5, 1, 1.5, 2}, {-1, 1, 0.75, 0.5}},  // 1 itself speeds nothing up but does not count
        {{0.2, 0.6, 1.0, 1.4}, {-0.75, -1, 1, 0.75}},
        {{0.25, 0.5, 0.75, 2}, {-0.5, -0.75, -1, 1}},
        {{0.1, 0.2, 0.3, 0.4}, {-0.25, -0.5, -0.75, -1}},
        {{0, 0, 0, 0}, {-0.25, -0.5, -0.75, -1}},  // no adjustable parameter
        {{NaN, 0.5, NaN, 2}, {-1, 1, 0.75, 0.5}},  // a missing value does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(ModeratorBody::displayValue(c.values, i), c.byIndex[i]);
        }
    }
    // An index out of range is held to the table.
    EXPECT_DOUBLE_EQ(ModeratorBody::displayValue({1.5, 2, 2.5, 3}, -2), 1);
    EXPECT_DOUBLE_EQ(ModeratorBody::displayValue({1.5, 2, 2.5, 3}, 9), 0.25);
}

class ModeratorLines : public ::testing::Test {
protected:
    // The values and the index are set before the view is made, because the tests expect the lines
    // at their starting places as soon as this returns.
    std::shared_ptr<ModeratorBody> show(std::array<double, 4> values, int index, double speed = 1.5) {
        moderator = h.addElement<game::Moderator>(128, 96, 50, 0.0, speed);
        moderator->lockedParameterValues = values;
        moderator->currentValueID = index;
        view = std::dynamic_pointer_cast<ModeratorBody>(h.showView(moderator));
        return view;
    }
    // Frames of the game: the juggler advances 1/60 s, then the view updates.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            h.engine().step(1);
            view->update();
        }
    }
    // The full travel of a line, which is its distance from the bar at the outer end.
    double D() const { return ModeratorBody::LINE_OFFSET * game::ReferenceSizes::current().textButtonHeight; }
    const engine::Image& line(int i) const { return *view->line(i); }

    test_support::ViewHarness h;
    std::shared_ptr<game::Moderator> moderator;
    std::shared_ptr<ModeratorBody> view;
};

TEST_F(ModeratorLines, DivergeOverOnePeriodWithTheSecondLineHalfAPeriodBehind) {
    show({1.5, 2, 2.5, 3}, 0);  // diverging, 1 s
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(line(i).y(), 0);
        EXPECT_DOUBLE_EQ(line(i).alpha(), 0);
    }
    struct Check {
        int frame;   // since the display started
        double t0;   // progress of lines 0 and 2 through their period
        double t1;   // of lines 1 and 3 (negative: not started)
    };
    const Check checks[] = {{15, 0.25, -1}, {30, 0.5, 0.0}, {45, 0.75, 0.25}, {54, 0.9, 0.4}, {75, 0.25, 0.75}};
    int done = 0;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.frame);
        frames(c.frame - done);
        done = c.frame;
        auto alphaAt = [](double t) { return t < 0.5 ? 2 * t : 2 - 2 * t; };  // in over the first half, out over the second
        EXPECT_NEAR(line(0).y(), c.t0 * D(), 1e-6);
        EXPECT_NEAR(line(2).y(), -c.t0 * D(), 1e-6);
        EXPECT_NEAR(line(0).alpha(), alphaAt(c.t0), 1e-6);
        EXPECT_NEAR(line(2).alpha(), alphaAt(c.t0), 1e-6);
        if (c.t1 >= 0) {
            EXPECT_NEAR(line(1).y(), c.t1 * D(), 1e-6);
            EXPECT_NEAR(line(3).y(), -c.t1 * D(), 1e-6);
            // Half a period apart, one line fades in as fast as the other fades out: at frame 54
            // the opacities are 0.2 and 0.8.
            EXPECT_NEAR(line(0).alpha() + line(1).alpha(), 1, 1e-6);  // the pair's opacities add up to 1
        } else {
            EXPECT_DOUBLE_EQ(line(1).alpha(), 0);
            EXPECT_DOUBLE_EQ(line(1).y(), 0);
        }
    }
}

TEST_F(ModeratorLines, ConvergeTowardsTheBarForASlowingValue) {
    show({0.25, 0.5, 0.75, 2}, 1);  // three values below 1, index 1: converging, 0.75 s
    EXPECT_DOUBLE_EQ(line(0).y(), D());
    EXPECT_DOUBLE_EQ(line(3).y(), -D());
    frames(9);  // 0.15 s of 0.75 s
    EXPECT_NEAR(line(0).y(), D() * (1 - 0.2), 1e-6);
    EXPECT_NEAR(line(2).y(), -D() * (1 - 0.2), 1e-6);
    // A fifth of the period is done, and the opacity climbs to 1 over half of it, hence 2 * 0.2.
    EXPECT_NEAR(line(0).alpha(), 0.4, 1e-6);
}

TEST_F(ModeratorLines, WithoutAdjustableParameterFourZerosGiveAQuarterSecondConvergingDisplay) {
    // The display value here is -0.25: the direction comes from the four values, not from the
    // speed of 3.
    show({0, 0, 0, 0}, 0, 3.0);  // a speeding factor, still converging lines
    EXPECT_DOUBLE_EQ(line(0).y(), D());
    frames(6);  // 0.1 s of 0.25 s
    EXPECT_NEAR(line(0).y(), D() * 0.6, 1e-6);
    EXPECT_NEAR(line(0).alpha(), 0.8, 1e-6);
}

TEST_F(ModeratorLines, RadiusRestretchesAngleTurnsSpeedRestarts) {
    show({1.5, 2, 2.5, 3}, 0);
    EXPECT_NEAR(line(0).width(), 100, 1e-9);
    frames(15);
    // A new radius must not restart the lines. The 15 frames before and the 15 after it add up to
    // half the period, which the offset of 0.5 D below confirms.
    moderator->setRadius(30);
    frames(15);  // the display runs on
    EXPECT_NEAR(line(0).width(), 60, 1e-9);
    EXPECT_DOUBLE_EQ(view->drawing()->width(), 30);
    EXPECT_NEAR(line(0).y(), 0.5 * D(), 1e-6);

    moderator->setAngle(0.8);
    frames(1);
    EXPECT_DOUBLE_EQ(view->lineLayer()->rotation(), 0.8);
    EXPECT_DOUBLE_EQ(view->drawing()->rotation(), 0.8);

    moderator->currentValueID = 2;  // 0.5 s, diverging
    moderator->speed = 2.5;
    // The juggler steps before the update, so the restart comes last in this frame and the lines
    // are still at progress 0.
    frames(1);  // restarted by this frame's update
    EXPECT_DOUBLE_EQ(line(0).y(), 0);
    EXPECT_DOUBLE_EQ(line(0).alpha(), 0);
    frames(3);
    EXPECT_NEAR(line(0).y(), D() * (3.0 / 60) / 0.5, 1e-6);
    // The second line waits half of the new period, 0.25 s, and just 0.05 s have passed.
    EXPECT_DOUBLE_EQ(line(1).y(), 0);
}

TEST_F(ModeratorLines, DestroyStopsEveryLine) {
    show({1.5, 2, 2.5, 3}, 0);
    engine::Juggler& juggler = *engine::Engine::currentJuggler();
    // Keeps the images alive past destroy(), since the juggler is asked about them by address.
    std::array<std::shared_ptr<engine::Image>, 4> lines;
    for (int i = 0; i < 4; ++i) {
        lines[i] = view->line(i);
        EXPECT_TRUE(juggler.containsTweens(lines[i].get()));
    }
    view->destroy();
    for (const auto& l : lines) EXPECT_FALSE(juggler.containsTweens(l.get()));
    EXPECT_EQ(view->parent(), nullptr);
}

}  // namespace
