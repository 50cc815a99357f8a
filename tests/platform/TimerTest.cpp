/*
 * Tests the Timer object, which reports its ticks as events, on a virtual clock where 30 steps are
 * 500 ms. A test starts a timer, steps the harness and then looks at the timer's count and state
 * or at a list the listeners filled with counts and times. Several tests act on the timer from
 * inside its own listener or destroy it while it runs; the number of pending entries in the timer
 * queue then shows that nothing was left behind.
 */
#include "platform/Timer.h"

#include "platform/Clock.h"
#include "platform/NativeEvent.h"
#include "platform/TimerQueue.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::getTimer;
using platform::NativeEvent;
using platform::Timer;

class TimerTest : public ::testing::Test {
protected:
    static test_support::PlatformHarness::Options noStage() {
        test_support::PlatformHarness::Options options;
        options.withStage = false;
        return options;
    }
    // Logs both events of a timer. The listener keeps a reference to the timer and reads the count
    // during the event, when the current tick is already counted: the first entry is "timer1".
    void watch(Timer& timer) {
        timer.addEventListener(NativeEvent::TIMER, [this, &timer](NativeEvent&) {
            calls.push_back("timer" + std::to_string(timer.currentCount()) + "@" + std::to_string(getTimer()));
        });
        timer.addEventListener(NativeEvent::TIMER_COMPLETE, [this](NativeEvent&) {
            calls.push_back("complete@" + std::to_string(getTimer()));
        });
    }
    test_support::PlatformHarness harness{noStage()};
    std::vector<std::string> calls;
};

TEST_F(TimerTest, RepeatCountEndsWithTimerComplete) {
    Timer timer(500, 3);
    watch(timer);
    EXPECT_FALSE(timer.running());
    timer.start();
    // 3000 ms, twice what the three ticks need, so a fourth tick would show up. The completion
    // follows the last tick in the same frame.
    harness.step(180);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer1@500", "timer2@1000", "timer3@1500", "complete@1500"}));
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.currentCount(), 3);
}

TEST_F(TimerTest, RepeatCountZeroRunsForever) {
    Timer timer(500);
    watch(timer);
    timer.start();
    harness.step(600);  // 10 s
    EXPECT_EQ(timer.currentCount(), 20);
    EXPECT_TRUE(timer.running());
}

TEST_F(TimerTest, StopKeepsTheCountResetClearsItAndStartCountsAFullDelay) {
    Timer timer(500);
    watch(timer);
    timer.start();
    timer.start();  // already running: nothing
    // One tick at 500 ms and 100 ms of the next period. Stopping drops those 100 ms: the start at
    // 1600 ms leads to a tick at 2100, not at 2000.
    harness.step(36);  // 600 ms
    timer.stop();
    EXPECT_EQ(timer.currentCount(), 1);
    harness.step(60);
    EXPECT_EQ(timer.currentCount(), 1);
    timer.start();  // at 1600 ms
    harness.step(30);
    EXPECT_EQ(calls.back(), "timer2@2100");
    timer.reset();
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.currentCount(), 0);
    timer.start();  // at 2100 ms
    harness.step(30);
    EXPECT_EQ(calls.back(), "timer1@2600");
}

TEST_F(TimerTest, ListenerMayStopOrResetTheTimerInItsTick) {
    // The win countdown: stopped at its first tick.
    Timer countdown(3000);
    // Stopped at 3000 ms, it must not tick again at 6000 ms, which the run below just reaches.
    countdown.addEventListener(NativeEvent::TIMER, [&](NativeEvent&) { countdown.stop(); });
    // A recovery check that resets and restarts itself.
    Timer recovery(500);
    int recoveries = 0;
    recovery.addEventListener(NativeEvent::TIMER, [&](NativeEvent&) {
        ++recoveries;
        // The reset takes back the tick just counted and the start begins a full new period, so
        // the listener runs every 500 ms, 12 times in 6 s, while the count ends at 0.
        recovery.reset();
        recovery.start();
    });
    countdown.start();
    recovery.start();
    harness.step(360);  // 6 s
    EXPECT_EQ(countdown.currentCount(), 1);
    EXPECT_FALSE(countdown.running());
    EXPECT_EQ(recoveries, 12);
    EXPECT_EQ(recovery.currentCount(), 0);
}

TEST_F(TimerTest, ListenerMayDestroyTheTimer) {
    auto timer = std::make_unique<Timer>(100, 2);
    bool completed = false;
    // This is the unique_ptr's reset, not the Timer's: it destroys the timer while it is
    // dispatching its own event. After the listener returns, the tick must not touch the timer any
    // more, neither to schedule the second one nor to send the completion.
    timer->addEventListener(NativeEvent::TIMER, [&](NativeEvent&) { timer.reset(); });
    timer->addEventListener(NativeEvent::TIMER_COMPLETE, [&](NativeEvent&) { completed = true; });
    timer->start();
    // 500 ms, well past the 200 ms at which the second tick and the completion would have come.
    harness.step(30);
    EXPECT_EQ(timer, nullptr);
    EXPECT_FALSE(completed);
    EXPECT_EQ(platform::TimerQueue::pending(), 0U);
}

TEST_F(TimerTest, DestroyingARunningTimerCancelsIt) {
    int ticks = 0;
    {
        Timer timer(100);
        timer.addEventListener(NativeEvent::TIMER, [&](NativeEvent&) { ++ticks; });
        timer.start();
        harness.step(5);  // 83 ms: not yet due
    }
    harness.step(60);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(platform::TimerQueue::pending(), 0U);
}

TEST_F(TimerTest, ChangingTheDelayWhileRunningStartsThePeriodOver) {
    Timer timer(1000);
    watch(timer);
    timer.start();
    harness.step(30);  // 500 ms
    // The 500 ms already waited are dropped and the new delay counts from now, which gives a tick
    // at 500 + 250 = 750 ms.
    timer.setDelay(250);
    harness.step(15);  // 750 ms
    EXPECT_EQ(calls, std::vector<std::string>{"timer1@750"});
}

TEST_F(TimerTest, BadDelaysAreRefused) {
    // NaN needs a case of its own, because every ordered comparison with it is false and a mere
    // test for delay < 0 would let it pass.
    for (const double delay : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(delay);
        EXPECT_THROW(Timer timer(delay), std::invalid_argument);
    }
    Timer timer(10);
    EXPECT_THROW(timer.setDelay(-3), std::invalid_argument);
    // A refused change leaves the old delay in force.
    EXPECT_EQ(timer.delay(), 10);
}

}  // namespace
