#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace level_runner {

// A level document or a solution that cannot be used; the tool exits with 2.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunOptions {
    std::string levelPath;
    std::string solutionPath;  // empty: none
    int steps = 3600;          // 60 s of play at 60 steps per second
    std::uint32_t width = 1024;  // stage in pixels
    std::uint32_t height = 768;
    std::uint64_t seed = 1;
};

struct RunResult {
    bool won = false;
    int wonAtStep = 0;      // the step that completed the winning run
    int longestReadyRun = 0;  // steps
    int stepsRun = 0;
};

// A won level: every receiver ready (none broken) for this many consecutive
// steps, the in-game bar's 3000 ms on the 60 Hz virtual clock.
constexpr int WIN_STEPS = 180;

// Loads the level into a fresh headless world (virtual clock, one seed),
// applies the solution through the handles' rules, and steps the world until
// the level is won or the steps run out. Prints each receiver's value and
// state once per second of play and the outcome to `out`. InputError for a
// file that cannot be read or a document or solution that cannot be used.
RunResult runLevel(const RunOptions& options, std::ostream& out);

}  // namespace level_runner
