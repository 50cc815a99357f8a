/*
 * Checks that a trace call gives one log line, its arguments of mixed types joined by single
 * spaces, and an empty line for no arguments.
 */
#include "platform/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Log, TraceWritesItsArgumentsSpaceSeparatedAsOneLine) {
    test_support::LogCapture log;
    platform::trace("BUILD:", 42);
    platform::trace("DATE:", std::string("2014-05-01"), 'x', 1.5);
    platform::trace("[Engine] notice");
    platform::trace();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"BUILD: 42", "DATE: 2014-05-01 x 1.5", "[Engine] notice", ""}));
}

}  // namespace
