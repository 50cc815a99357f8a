/*
 * Checks how the problems collected during a run become an exit code and a report. Each case fills
 * an outcome by position and compares both results. A problem left empty or zero adds no line, and
 * the others are reported in a fixed order whatever their number.
 */
#include "program/RunOutcome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunOutcome, AnyProblemFailsTheRunWithALineForEach) {
    struct Case {
        const char* name;
        // The positions are: display loss, stopped frame, failed exit save, number of uncaught
        // errors, text of the first one.
        RunOutcome outcome;
        int exitCode;
        std::string report;
    };
    // Each expected line carries its own prefix and line break, so the combined cases are plain
    // concatenations.
    const std::string lost = "lumiva: the display was lost: the connection to X display :0 broke\n";
    const std::string stopped = "lumiva: the run stopped at frame 2: cannot write the picture /dev/full: No space\n";
    const std::string unsaved = "lumiva: the exit save failed: Local store \"lumiva_1\" not saved\n";
    // The error count also sets the grammar: 1 gives "error was", 3 gives "errors were".
    const Case cases[] = {
        {"a clean run", {}, 0, ""},
        {"the display was lost", {"the display was lost: the connection to X display :0 broke", "", "", 0, ""}, 1,
         lost},
        {"the frames stopped", {"", "frame 2: cannot write the picture /dev/full: No space", "", 0, ""}, 1, stopped},
        {"the exit save failed", {"", "", "Local store \"lumiva_1\" not saved", 0, ""}, 1, unsaved},
        {"one uncaught error", {"", "", "", 1, "Uncaught error in timer callback: boom"}, 1,
         "lumiva: 1 uncaught error was logged, the first: Uncaught error in timer callback: boom\n"},
        {"a window run: the display was lost, then the exit save failed",
         {"the display was lost: the connection to X display :0 broke", "", "Local store \"lumiva_1\" not saved", 0,
          ""},
         1, lost + unsaved},
        {"all of them, in that order",
         {"the display was lost: the connection to X display :0 broke",
          "frame 2: cannot write the picture /dev/full: No space", "Local store \"lumiva_1\" not saved", 3,
          "Uncaught error in timer callback: boom"},
         1,
         lost + stopped + unsaved +
             "lumiva: 3 uncaught errors were logged, the first: Uncaught error in timer callback: boom\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The code is 1 for one problem and for all four together; it does not count them.
        EXPECT_EQ(c.outcome.exitCode(), c.exitCode);
        EXPECT_EQ(c.outcome.report(), c.report);
    }
}

}  // namespace
