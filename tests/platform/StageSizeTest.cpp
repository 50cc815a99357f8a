/*
 * Checks that StageSize::parse accepts exactly two decimal numbers from 1 to 16384 joined by a
 * small x, and gives no value for other text.
 */
#include "platform/StageSize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::StageSize;

TEST(StageSize, ReadsWidthLowerCaseXHeightWithinTheLimits) {
    struct Case {
        const char* text;
        int width;  // 0: refused
        int height;
    };
    // Leading zeros do not mean octal: 0320 is 320. Nor is 0x10 hexadecimal; it reads as width 0
    // and is refused.
    constexpr Case kCases[] = {
        {"1024x768", 1024, 768}, {"1x1", 1, 1},       {"16384x16384", 16384, 16384}, {"0320x0240", 320, 240},
        {"5X5", 0, 0},           {"5x", 0, 0},        {"x5", 0, 0},                  {"5", 0, 0},
        {"", 0, 0},              {"0x10", 0, 0},      {"10x0", 0, 0},                {"16385x10", 0, 0},
        {"-5x5", 0, 0},          {"+5x5", 0, 0},      {"5x-5", 0, 0},                {" 5x5", 0, 0},
        {"5x5 ", 0, 0},          {"5x5x5", 0, 0},     {"1.5x2", 0, 0},               {"99999999999x1", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::optional<StageSize> size = StageSize::parse(c.text);
        // Stops here on a mismatch; refused entries have no sides to compare.
        ASSERT_EQ(size.has_value(), c.width > 0);
        if (size) {
            EXPECT_EQ(size->width, c.width);
            EXPECT_EQ(size->height, c.height);
        }
    }
}

}  // namespace
