/*
 * Checks that math::pseudoRandom walks through a table of 512 values drawn from platform::Random
 * at reset, and that math::abs drops the sign. Both table tests seed the platform generator right
 * before math::reset, because the table's contents depend on its state at that moment.
 */
#include "game/math.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::math;

TEST(RandomTable, HandsOutEveryEntryOncePerCycleStartingWithEntryOne) {
    platform::Random::seed(7);
    std::vector<double> table;
    for (int i = 0; i < 512; ++i) table.push_back(platform::Random::uniform());
    platform::Random::seed(7);
    math::reset();

    // Call 1 must give table[1] and call 511 table[511]; call 512 wraps to table[0], so the value
    // drawn first is handed out last.
    for (int call = 1; call <= 512; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(math::pseudoRandom(), table[static_cast<std::size_t>(call % 512)]);
    }
    EXPECT_EQ(math::pseudoRandom(), table[1]);  // the 513th call
}

TEST(RandomTable, RefillRepeatsUnderOneSeedAndUsesNoDrawsAfterwards) {
    platform::Random::seed(3);
    math::reset();
    const double first = math::pseudoRandom();
    const auto draws = platform::Random::drawCount();
    for (int i = 0; i < 2000; ++i) (void)math::pseudoRandom();
    EXPECT_EQ(platform::Random::drawCount(), draws);

    platform::Random::seed(3);
    math::reset();
    EXPECT_EQ(math::pseudoRandom(), first);
}

TEST(RandomTable, Abs) {
    struct Case {
        double in;
        double expected;
    };
    constexpr Case kCases[] = {{-2.5, 2.5}, {2.5, 2.5}, {0.0, 0.0}, {-0.0, 0.0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(math::abs(c.in), c.expected);
    }
}

}  // namespace
