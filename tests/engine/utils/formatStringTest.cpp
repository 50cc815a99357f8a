/*
 * Checks a formatter that replaces numbered placeholders with the text of its arguments, first the
 * order of replacement and then how each kind of value is written.
 */
#include "engine/utils/formatString.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(formatString, ReplacesIndexByIndex) {
    // The first argument goes in before {1} is looked for, giving "a{1}-{1}", so a placeholder
    // inside an inserted value is replaced too.
    EXPECT_EQ(formatString("{0}-{1}", "a{1}", "b"), "ab-b");
    EXPECT_EQ(formatString("{1}", "x"), "{1}");
    EXPECT_EQ(formatString("{1}{10}", "a", "b"), "b{10}");
    EXPECT_EQ(formatString("{0}{0}", 3), "33");
}

TEST(formatString, ValueTexts) {
    struct Case {
        std::string got;
        const char* expected;
    };
    // 1073741825 is 2^30 + 1, which a float cannot hold, so lost precision would show.
    const Case cases[] = {
        {formatString("{0}", true), "true"},
        {formatString("{0}", false), "false"},
        {formatString("{0}", nullptr), "null"},
        {formatString("{0}", 2.0), "2"},
        {formatString("{0}", 0.1), "0.1"},
        {formatString("{0}", -1.5), "-1.5"},
        {formatString("{0}", 1e21), "1000000000000000000000"},
        {formatString("{0}", 1073741825), "1073741825"},
        {formatString("{0}", std::string("s")), "s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.got, c.expected);
    }
}

}  // namespace
}  // namespace engine
