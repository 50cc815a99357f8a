/*
 * Checks the virtual clock, which moves only with harness frames, against the real one, which
 * ignores them. Time is kept in ticks of a third of a millisecond, 50 to a frame, so frames add up
 * exactly although getTimer reads whole milliseconds.
 */
#include "platform/Clock.h"

#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::Clock;
using platform::getTimer;

// The clock tests draw nothing, so they run the harness without a stage.
test_support::PlatformHarness::Options noStage() {
    test_support::PlatformHarness::Options options;
    options.withStage = false;
    return options;
}

TEST(Clock, VirtualFramesReadTruncatedMillisecondsThatSumExactly) {
    test_support::PlatformHarness harness(noStage());
    struct Case { int frames; int expected; };
    // Cumulative frame counts and the whole milliseconds they read.
    const Case cases[] = {{0, 0}, {1, 16}, {2, 33}, {3, 50}, {4, 66}, {59, 983}, {60, 1000}, {180, 3000},
                          {1800, 30000}, {216000, 3600000}};
    int stepped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // The table holds totals, so only the difference is stepped, such as 55 frames from 4 to
        // 59. Four frames are 200 ticks or 66.67 ms, read as 66.
        harness.step(c.frames - stepped);
        stepped = c.frames;
        EXPECT_EQ(getTimer(), c.expected);
    }
}

TEST(Clock, FrameStepsAre16Or17Milliseconds) {
    test_support::PlatformHarness harness(noStage());
    std::vector<int> steps;
    int previous = getTimer();
    for (int i = 0; i < 6; ++i) {
        harness.step();
        steps.push_back(getTimer() - previous);
        previous = getTimer();
    }
    // The readings are 16, 33, 50, 66, 83 and 100, and the pattern repeats every 50 ms.
    EXPECT_EQ(steps, (std::vector<int>{16, 17, 17, 16, 17, 17}));
}

TEST(Clock, DelaysRoundToTheNearestTickAndBadOnesCountAsZero) {
    struct Case { double ms; std::int64_t ticks; };
    // 16.666 ms is 49.998 ticks and rounds to 50. Infinity gets a large finite count that still
    // fits in 64 bits.
    const Case cases[] = {{0.0, 0},      {-5.0, 0},       {std::nan(""), 0}, {1.0, 3}, {16.666, 50},
                          {400.00000000000006, 1200},     {1000.0 / 60.0, 50},
                          {std::numeric_limits<double>::infinity(), 4'000'000'000'000'000'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(Clock::ticksFromMs(c.ms), c.ticks);
    }
}

TEST(Clock, RealClockMovesOnItsOwnAndIgnoresFrameAdvances) {
    test_support::PlatformHarness harness(noStage());
    Clock::reset(platform::ClockMode::Real);
    const std::int64_t before = Clock::ticks();
    Clock::advanceMs(100000.0);
    // Had the advance counted, the difference would be at least these 100 seconds.
    EXPECT_LT(Clock::ticks() - before, 100000 * Clock::TICKS_PER_MS);
    EXPECT_GE(Clock::ticks(), before);
}

}  // namespace
