#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using platform::Random;

std::vector<double> draw(int n) {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) values.push_back(Random::uniform());
    return values;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random::seed(12345);
    const std::vector<double> first = draw(1000);
    Random::seed(99);
    const std::vector<double> other = draw(1000);
    Random::seed(12345);
    EXPECT_EQ(draw(1000), first);
    EXPECT_NE(other, first);
    EXPECT_EQ(Random::drawCount(), 1000U);
}

TEST(Random, SequenceIsFixedByTheAlgorithm) {
    // mt19937_64 seeded with 5489 gives 14514284786278117030 as its first
    // output (the standard's own check value lies at the 10000th); the top 53
    // bits scaled by 2^-53 make the first draw.
    Random::seed(5489);
    const double expected = static_cast<double>(14514284786278117030ULL >> 11) * std::ldexp(1.0, -53);
    EXPECT_EQ(Random::uniform(), expected);
}

TEST(Random, ValuesLieInHalfOpenUnitIntervalAndSpreadOverIt) {
    Random::seed(7);
    int buckets[10] = {};
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double u = Random::uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        ++buckets[static_cast<int>(u * 10)];
    }
    for (int count : buckets) {
        EXPECT_NEAR(count, n / 10, n / 100);  // 10 % tolerance per bucket
    }
}

}  // namespace
