/*
 * Exercises the touch script text format from both ends. One test parses a small script, compares
 * its fields, then sends the result through the writer and the parser again. The other feeds
 * broken scripts to the parser and compares the start of each error text, which opens with the
 * source name given as second argument.
 */
#include "LevelRun.h"
#include "TouchScript.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using level_runner::TouchLine;

TEST(TouchScript, ReadsLinesSkipsCommentsAndBlanks) {
    // Things that yield no touch are mixed in: a comment line, an empty line and a comment behind
    // the fields. Leading spaces and exponents are accepted, so "1e2" reads as 100.
    const auto touches = level_runner::parseTouchScript(
        "# header\n\n3 1 down 10 20.5\n4 1 move 11.25 -3 # trailing comment\n  5 2 up 1e2 0\n", "t");
    // Stops the test here on a wrong count, since the indexing below would run past the end.
    ASSERT_EQ(touches.size(), 3U);
    EXPECT_EQ(touches[0].step, 3);
    EXPECT_EQ(touches[0].finger, 1);
    EXPECT_EQ(touches[0].phase, TouchLine::Phase::Down);
    EXPECT_DOUBLE_EQ(touches[0].y, 20.5);
    EXPECT_EQ(touches[1].phase, TouchLine::Phase::Move);
    EXPECT_DOUBLE_EQ(touches[1].x, 11.25);
    EXPECT_EQ(touches[2].phase, TouchLine::Phase::Up);
    EXPECT_DOUBLE_EQ(touches[2].x, 100);

    // written and read back unchanged
    std::ostringstream text;
    level_runner::writeTouchScript(touches, text);
    const auto again = level_runner::parseTouchScript(text.str(), "t");
    ASSERT_EQ(again.size(), touches.size());
    for (std::size_t i = 0; i < touches.size(); ++i) {
        EXPECT_EQ(again[i].step, touches[i].step);
        // Compared exactly, without the small tolerance of EXPECT_DOUBLE_EQ used above, so the
        // writer has to print enough digits to restore the same value.
        EXPECT_EQ(again[i].x, touches[i].x);
        EXPECT_EQ(again[i].y, touches[i].y);
    }
}

TEST(TouchScript, AMalformedLineIsRefusedByItsNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 1 down 1 2\n1 1 down 1\n", "s line 2: needs 5 fields, has 4"},
        {"# c\n\n0 1 down 1 2\n", "s line 3: the step must be a whole number from 1"},
        {"1.5 1 down 1 2\n", "s line 1: the step must be a whole number from 1"},
        {"1 -1 down 1 2\n", "s line 1: the finger must be a whole number from 0"},
        {"1 1 press 1 2\n", "s line 1: unknown phase \"press\""},
        {"1 1 up x 2\n", "s line 1: X and Y must be numbers"},
        {"1 1 up 1 nan\n", "s line 1: X and Y must be numbers"},
        {"1 1 up 1 2 3\n", "s line 1: needs 5 fields, has 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)level_runner::parseTouchScript(c.text, "s");
            ADD_FAILURE() << "accepted";
        } catch (const level_runner::InputError& e) {
            // rfind from position 0 can match only at the very start, so this is a prefix test and
            // the error may carry more text after it.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0U) << e.what();
        }
    }
}

}  // namespace
