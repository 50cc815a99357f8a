/*
 * Checks how the results of a run become an exit code and a printed report. An outcome holds the
 * message that stopped the frames, the message of a failed exit save, and the number and first
 * text of uncaught errors; an empty message or a zero count adds no line.
 */
#include "program/HeadlessOutcome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HeadlessOutcome, AnyProblemFailsTheRunWithALineForEach) {
    struct Case {
        const char* name;
        HeadlessOutcome outcome;
        int exitCode;
        std::string report;
    };
    const std::string stopped = "lumiva: the run stopped at frame 2: cannot write the picture /dev/full: No space\n";
    const std::string unsaved = "lumiva: the exit save failed: Local store \"lumiva_1\" not saved\n";
    // The exit code is 1 for three problems as for one, so it is not a count. The wording follows
    // the number: 1 gives "error was", 3 gives "errors were".
    const Case cases[] = {
        {"a clean run", {}, 0, ""},
        {"the frames stopped", {"frame 2: cannot write the picture /dev/full: No space", "", 0, ""}, 1, stopped},
        {"the exit save failed", {"", "Local store \"lumiva_1\" not saved", 0, ""}, 1, unsaved},
        {"one uncaught error", {"", "", 1, "Uncaught error in timer callback: boom"}, 1,
         "lumiva: 1 uncaught error was logged, the first: Uncaught error in timer callback: boom\n"},
        {"all three, in that order",
         {"frame 2: cannot write the picture /dev/full: No space", "Local store \"lumiva_1\" not saved", 3,
          "Uncaught error in timer callback: boom"},
         1,
         stopped + unsaved +
             "lumiva: 3 uncaught errors were logged, the first: Uncaught error in timer callback: boom\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.exitCode(), c.exitCode);
        EXPECT_EQ(c.outcome.report(), c.report);
    }
}

}  // namespace
