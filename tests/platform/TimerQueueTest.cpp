/*
 * Runs timeouts and intervals on the harness's virtual clock, where a step is one frame of 1/60 s,
 * so that 30 steps are exactly 500 ms. Callbacks fire only while the harness steps, and many of
 * them append a label and the current time to one list, so comparing that list checks both the
 * order and the moment of the calls. The queue is shared state reached through free and static
 * functions, not an object the tests own.
 */
#include "platform/TimerQueue.h"

#include "platform/Clock.h"
#include "platform/UncaughtErrors.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::clearInterval;
using platform::clearTimeout;
using platform::getTimer;
using platform::setInterval;
using platform::setTimeout;

class TimerQueueTest : public ::testing::Test {
protected:
    static test_support::PlatformHarness::Options noStage() {
        test_support::PlatformHarness::Options options;
        options.withStage = false;
        return options;
    }
    test_support::PlatformHarness harness{noStage()};
    std::vector<std::string> calls;
    // The time is read when the callback runs, not when it is made. The label is copied into the
    // callback, but the list is reached through the fixture.
    auto record(std::string label) {
        return [this, label] { calls.push_back(label + "@" + std::to_string(getTimer())); };
    }
};

TEST_F(TimerQueueTest, TimeoutFiresOnceInTheFrameThatReachesItsTime) {
    setTimeout(record("a"), 500);
    harness.step(29);
    EXPECT_TRUE(calls.empty());
    harness.step(1);  // 30 frames = exactly 500 ms
    EXPECT_EQ(calls, std::vector<std::string>{"a@500"});
    harness.step(100);
    EXPECT_EQ(calls.size(), 1U);
    EXPECT_EQ(platform::TimerQueue::pending(), 0U);
}

TEST_F(TimerQueueTest, DelaysBetweenFramesFireInTheFirstFrameAfter) {
    struct Case { double delay; int frame; };
    // A delay that falls between frames waits for the next one: frame 1 is at 16.67 ms, so 16
    // fires there and 17 in frame 2. A delay that ends on a frame fires in that very frame: 300 ms
    // is frame 18.
    const Case cases[] = {{1, 1}, {16, 1}, {17, 2}, {300, 18}, {650, 39}, {700, 42}, {2500, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // Starts the clock anew, so that a case does not depend on the frames the earlier ones
        // used up.
        platform::Clock::reset(platform::ClockMode::Virtual);
        int firedAt = -1;
        int frame = 0;
        setTimeout([&] { firedAt = frame; }, c.delay);
        // The bound turns a timer that never fires into a failed check with firedAt at -1 instead
        // of an endless loop.
        while (firedAt < 0 && frame < 1000) {
            ++frame;
            harness.step();
        }
        EXPECT_EQ(firedAt, c.frame);
    }
}

TEST_F(TimerQueueTest, CallbacksDueAtTheSameMomentRunInSchedulingOrder) {
    setTimeout(record("late"), 1000);
    setTimeout(record("first"), 500);
    setTimeout(record("second"), 500);
    setInterval(record("tick"), 250);
    setTimeout(record("third"), 500);
    harness.step(60);
    // At 500 ms the interval's second tick was scheduled at 250 ms, after the
    // three timeouts; at 1000 ms its tick was scheduled at 750 ms, after "late".
    EXPECT_EQ(calls, (std::vector<std::string>{"tick@250", "first@500", "second@500", "third@500", "tick@500",
                                               "tick@750", "late@1000", "tick@1000"}));
}

TEST_F(TimerQueueTest, IntervalRepeatsUntilClearedInsideItsCallback) {
    int count = 0;
    unsigned id = 0;
    // The callback takes the id by reference, since it is assigned only once setInterval has
    // returned, well before the first tick.
    id = setInterval(
        [&] {
            ++count;
            if (count == 3) clearInterval(id);
        },
        100);
    // 60 frames are 1000 ms, time enough for ten ticks if the clearing did not work.
    harness.step(60);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(platform::TimerQueue::isScheduled(id));
}

TEST_F(TimerQueueTest, ClearingBeforeTheTimePreventsTheCall) {
    const unsigned a = setTimeout(record("a"), 100);
    const unsigned b = setInterval(record("b"), 100);
    EXPECT_NE(a, 0U);
    // Timeouts and intervals must not share an id, or clearing one could hit the other.
    EXPECT_NE(a, b);
    clearTimeout(a);
    clearInterval(b);
    clearTimeout(9999);  // unknown ids are ignored
    harness.step(30);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TimerQueueTest, CallbackMayScheduleAndClearOthers) {
    unsigned victim = setTimeout(record("victim"), 200);
    setTimeout(
        [&] {
            calls.push_back("killer@" + std::to_string(getTimer()));
            clearTimeout(victim);
            // The delay counts from the running callback's time: scheduled at 100 ms, the child is
            // due at 200 ms, the same moment as the victim that was just cleared.
            setTimeout(record("child"), 100);
        },
        100);
    harness.step(60);
    EXPECT_EQ(calls, (std::vector<std::string>{"killer@100", "child@200"}));
}

TEST_F(TimerQueueTest, ZeroDelayRunsInTheNextPassNotInALoop) {
    int runs = 0;
    setInterval([&] { ++runs; }, 0);
    // The inner timeout is set during the first frame's pass and must wait for the second frame,
    // at 33.3 ms, which getTimer gives as 33. If new entries joined the running pass, an interval
    // of 0 would keep it going for ever.
    setTimeout(
        [&] { setTimeout([&] { calls.push_back("nested@" + std::to_string(getTimer())); }, 0); }, 0);
    harness.step(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(calls.empty());
    harness.step(1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(calls, std::vector<std::string>{"nested@33"});
}

TEST_F(TimerQueueTest, ShortIntervalFiresOncePerFrameWithoutBursting) {
    int runs = 0;
    // Three periods of 5 ms fit into one frame of 16.7 ms, but the missed ticks are dropped, not
    // made up for.
    setInterval([&] { ++runs; }, 5);
    harness.step(10);
    EXPECT_EQ(runs, 10);
}

TEST_F(TimerQueueTest, ThrowingCallbackIsLoggedAndTheNextOnesStillRun) {
    test_support::LogCapture log;
    int ticks = 0;
    setTimeout([] { throw std::runtime_error("timer exploded"); }, 100);
    // Due at the same moment as the throwing timeout and scheduled after it, so it runs only if
    // the exception is caught for each callback.
    setTimeout(record("after"), 100);
    setInterval(
        [&] {
            ++ticks;
            throw std::logic_error("interval exploded");
        },
        100);
    harness.step(30);
    EXPECT_EQ(calls, std::vector<std::string>{"after@100"});
    EXPECT_EQ(ticks, 5);  // a throwing interval keeps its schedule
    EXPECT_EQ(log.count("timer exploded"), 1U);
    EXPECT_EQ(log.count("interval exploded"), 5U);
    // One error from the timeout and five from the interval, which ticks at 100, 200, 300, 400 and
    // 500 ms.
    EXPECT_EQ(platform::UncaughtErrors::count(), 6U);
}

}  // namespace
