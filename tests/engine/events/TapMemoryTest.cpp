/*
 * Checks a store of recent presses that hands out the oldest one near a given point and forgets
 * those past an age. Fixed examples pin down the limits of distance and age. A long random run
 * then compares the store with WalkedTaps, a plain list that serves as its specification: both get
 * the same calls in the same order and must return the same touch and keep the same number. The
 * last test repeats the sequence take, count, add over a large burst.
 */
#include "engine/events/TapMemory.h"

#include "engine/events/Touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

std::shared_ptr<Touch> press(std::int32_t id, double x, double y, double time) {
    auto touch = std::make_shared<Touch>(id);
    touch->setGlobalX(x);
    touch->setGlobalY(y);
    touch->setTimestamp(time);
    return touch;
}

// What the memory must answer: a walk over the presses, oldest first.
class WalkedTaps {
public:
    void add(std::shared_ptr<Touch> touch) { mTaps.push_back(std::move(touch)); }
    // A press exactly maxAge old is kept. When the clock has stepped back, ages can be negative,
    // and such presses are kept too.
    void forget(double now, double maxAge) {
        std::erase_if(mTaps, [&](const std::shared_ptr<Touch>& t) { return now - t->timestamp() > maxAge; });
    }
    // The first match is the oldest, because add appends and erasing keeps the order. Comparing
    // squares settles the odd distances: -25 reaches as far as 25, zero matches the exact point
    // alone, infinity matches the oldest press, and not-a-number matches nothing since the
    // comparison is false.
    std::shared_ptr<Touch> take(double x, double y, double distance) {
        const double maxSqDist = distance * distance;
        for (auto it = mTaps.begin(); it != mTaps.end(); ++it) {
            const double dx = (*it)->globalX() - x;
            const double dy = (*it)->globalY() - y;
            if (dx * dx + dy * dy <= maxSqDist) {
                std::shared_ptr<Touch> found = *it;
                mTaps.erase(it);
                return found;
            }
        }
        return nullptr;
    }
    [[nodiscard]] std::size_t size() const { return mTaps.size(); }

private:
    // Ordered by when presses were added, not by timestamp; the two can differ when the clock
    // steps back.
    std::vector<std::shared_ptr<Touch>> mTaps;
};

TEST(TapMemory, FindsTheOldestPressWithinTheDistanceAndTakesItOut) {
    TapMemory memory;
    memory.add(press(1, 100, 100, 0.0));
    memory.add(press(2, 110, 100, 0.1));
    memory.add(press(3, 500, 500, 0.2));
    // 25 points away counts, 25.01 does not; the older of two in reach wins.
    EXPECT_EQ(memory.take(135.01, 100, 25), nullptr);
    // Both presses are 5 points away, so nearness cannot decide and age does.
    const auto first = memory.take(105, 100, 25);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id(), 1);
    // 135 - 110 is exactly 25: the limit itself is in reach. Press 1 was taken out before and
    // cannot be found again.
    const auto second = memory.take(135, 100, 25);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id(), 2);
    EXPECT_EQ(memory.size(), 1U);
    memory.forget(0.45, 0.3);  // 0.25 s old: kept
    EXPECT_EQ(memory.size(), 1U);
    // 0.51 - 0.2 = 0.31 s, just past the limit of 0.3.
    memory.forget(0.51, 0.3);
    EXPECT_EQ(memory.size(), 0U);
    EXPECT_EQ(memory.take(500, 500, 25), nullptr);
}

// Random presses, lookups and ages, against the walk, under every kind of
// distance the processor may be given and with a clock that steps back.
TEST(TapMemory, AnswersAsAWalkOverThePressesWould) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> distances;  // one per round, in turn
        double spread;                  // points: presses fall within this square
        bool clockStepsBack;
    };
    const Case cases[] = {
        {"the usual 25 points", {25}, 400, false},
        {"a crowd on a small screen", {25}, 60, false},
        {"distance changed between rounds", {25, 10, 40, -25}, 300, false},
        {"zero, infinite and not-a-number distances", {0, inf, std::nan(""), 25}, 50, false},
        {"presses astronomically far out", {25}, 1e16, false},
        {"a clock that steps back", {25}, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded anew for each case with a fixed number, so a failing round can be reproduced.
        std::mt19937 random(7);
        // The range starts below zero (-40 to 400 for a spread of 400), so that points on both
        // sides of the axes are covered.
        std::uniform_real_distribution<double> coordinate(-c.spread / 10, c.spread);
        std::uniform_int_distribution<int> action(0, 9);
        TapMemory memory;
        WalkedTaps walk;
        double now = 0;
        std::int32_t id = 0;
        for (int round = 0; round < 3000; ++round) {
            const double distance = c.distances[static_cast<std::size_t>(round) % c.distances.size()];
            const int what = action(random);
            if (what < 6) {
                // Whole coordinates make exact hits likely enough to matter: the same point twice
                // for distance zero, or an offset of (15, 20) for exactly 25.
                const double x = std::round(coordinate(random));
                const double y = std::round(coordinate(random));
                // The lookup comes before the add, so a press cannot find itself.
                const auto fromMemory = memory.take(x, y, distance);
                const auto fromWalk = walk.take(x, y, distance);
                ASSERT_EQ(fromMemory, fromWalk) << "round " << round;
                auto touch = press(++id, x, y, now);
                memory.add(touch);
                walk.add(touch);
            } else if (what < 9) {
                // Six rounds in ten press; three move the clock a little, so that some presses age
                // out and others stay. The last kind jumps 0.5 s, more than the age limit, which
                // empties the memory when the clock runs forward.
                now += c.clockStepsBack && what == 8 ? -0.2 : 0.05;
                memory.forget(now, 0.3);
                walk.forget(now, 0.3);
            } else {
                now += 0.5;
                memory.forget(now, 0.3);
                walk.forget(now, 0.3);
            }
            ASSERT_EQ(memory.size(), walk.size()) << "round " << round;
        }
    }
}

TEST(TapMemory, ABurstOfPressesInOnePlaceChainsItsTapCounts) {
    // What the processor does for each press that begins: take the nearby
    // one, count on from it, keep the new one.
    TapMemory memory;
    int lastCount = 0;
    for (int i = 0; i < 60000; ++i) {
        // The x values run from 300 to 306, at most 6 apart, so each press finds the one before
        // it. That one is taken out as the new one goes in, which keeps the size at 1 while the
        // count climbs by one each time.
        auto touch = press(i, 300 + i % 7, 200, 0.0);
        const auto nearby = memory.take(touch->globalX(), touch->globalY(), 25);
        touch->setTapCount(nearby ? nearby->tapCount() + 1 : 1);
        lastCount = touch->tapCount();
        memory.add(touch);
    }
    EXPECT_EQ(lastCount, 60000);
    EXPECT_EQ(memory.size(), 1U);
}

}  // namespace
}  // namespace engine
