/*
 * Checks rounding a 32-bit integer up to a power of two, and the error raised when that power
 * would not fit.
 */
#include "engine/utils/getNextPowerOfTwo.h"

#include "engine/errors/ArgumentError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using engine::getNextPowerOfTwo;

TEST(getNextPowerOfTwo, RoundsUpToAPowerOfTwo) {
    struct Case { std::int32_t in; std::int32_t expected; };
    // Zero and negative numbers give 1, the smallest power, and exact powers stay as they are. (1
    // << 29) + 1 is the first number to round up to 1 << 30, the largest power the type can hold.
    constexpr Case kCases[] = {
        {0, 1}, {1, 1}, {-5, 1}, {std::numeric_limits<std::int32_t>::min(), 1},
        {2, 2}, {3, 4}, {8, 8}, {9, 16}, {1000, 1024}, {1024, 1024}, {1025, 2048},
        {(1 << 29) + 1, 1 << 30}, {1 << 30, 1 << 30},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(getNextPowerOfTwo(c.in), c.expected);
    }
}

TEST(getNextPowerOfTwo, RefusesNumbersWhosePowerWouldOverflow) {
    // The two ends of the refused range: from (1 << 30) + 1 on, the next power is 2^31, one more
    // than the type's maximum.
    constexpr std::int32_t kCases[] = {(1 << 30) + 1, std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t number : kCases) {
        SCOPED_TRACE(number);
        try {
            (void)getNextPowerOfTwo(number);
            FAIL() << "no error";
        } catch (const engine::ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), "Number too large for a power of two: " + std::to_string(number));
        }
    }
    EXPECT_THROW((void)getNextPowerOfTwo((1 << 30) + 1), engine::ArgumentError);
}

}  // namespace
