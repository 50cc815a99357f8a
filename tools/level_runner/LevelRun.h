#pragma once

#include "InputError.h"
#include "OutputError.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace game {
class Space;
}

namespace level_runner {

struct RunOptions {
    std::string levelPath;
    std::string solutionPath;  // empty: none
    // A solution already in memory, applied instead of solutionPath (not owned).
    const nlohmann::json* solutionValues = nullptr;
    int steps = 3600;          // 60 s of play at 60 steps per second
    std::uint32_t width = 1024;  // stage in pixels
    std::uint32_t height = 768;
    std::uint64_t seed = 1;
    // Start the level as the game does: scrambled within its locks unless its
    // id (from the file name, levelN.json) is one of the fixed levels.
    bool scramble = false;
    // Scramble from the generator's state after this many draws since the
    // seed (0: wherever the world's set-up left it). The game logs the draw
    // it scrambled a level at; this starts the same level as that game run.
    std::uint64_t draws = 0;
    std::string pngPath;  // non-empty: write the schematic picture of the run there
    bool quiet = false;   // no per-second receiver lines
    // Stop the run at the first step that ends with more photons than this
    // alive (0: no limit); the checker's budget, so it never simulates more.
    unsigned photonLimit = 0;
};

struct RunResult {
    bool won = false;
    int wonAtStep = 0;      // the step that completed the winning run
    int longestReadyRun = 0;  // steps
    // The first step that ended with every receiver ready, where the in-game
    // bar starts its win countdown (0: none did).
    int firstReadyStep = 0;
    int stepsRun = 0;
    unsigned peakPhotons = 0;  // the most photons alive at once
    bool scrambled = false;    // the start was scrambled
    bool overPhotonLimit = false;  // stopped at stepsRun: more photons alive than photonLimit
};

// How startWorld sets a world up.
struct WorldStart {
    std::uint32_t width = 1024;  // stage in pixels
    std::uint32_t height = 768;
    // The generator's seed, taken as given (0 is a seed like any other, as
    // the game's --seed takes it).
    std::uint64_t seed = 1;
    // Scramble the loaded level within its locks, as the game starts it.
    bool scramble = false;
    // Scramble from the generator's state after this many draws since the
    // seed (0: wherever the world's set-up left it).
    std::uint64_t draws = 0;
};

// The one way the tool builds a world to play or inspect: a fresh headless
// world as a test harness starts the game (virtual clock from 0, no pending
// timers, the generator seeded, the random table refilled, no services), a
// width x height stage, the document `levelText` loaded and, when asked,
// scrambled. The world is Space::INSTANCE while it lives; the caller empties
// it (Space::reset, TimerQueue::clear) when done. A document or scrambling
// the game refuses empties the world and throws InputError
// "<label>: <reason>".
[[nodiscard]] std::unique_ptr<game::Space> startWorld(const std::string& levelText, const WorldStart& start,
                                                      const std::string& label);

// The absolute level id of a document named levelN.json, or -1.
[[nodiscard]] int levelIdOfPath(const std::string& path);

// A won level: every receiver ready (none broken) for this many consecutive
// steps, the in-game bar's 3000 ms on the 60 Hz virtual clock.
constexpr int WIN_STEPS = 180;

// What a run does around the world's steps when it is shown: begin() once
// the level is built (loaded, scrambled, solved), step() in place of each
// plain step (it must advance the clock one frame, run the due timers and
// step the world once), end() after the last step.
class RunView {
public:
    virtual ~RunView() = default;
    virtual void begin(game::Space& space) = 0;
    virtual void step(game::Space& space) = 0;
    virtual void end(game::Space& space) = 0;
    // True once the run has nothing more to do (checked after each step).
    [[nodiscard]] virtual bool finished() const { return false; }
};

// Loads the level into a fresh headless world (virtual clock, one seed),
// scrambles it when asked (as the game starts it), applies the solution
// through the handles' rules, and steps the world until the level is won or
// the steps run out. Prints each receiver's value and
// state once per second of play and the outcome to `out`. InputError for a
// file that cannot be read or a document or solution that cannot be used.
// With a view, the view runs the steps.
RunResult runLevel(const RunOptions& options, std::ostream& out, RunView* view = nullptr);

}  // namespace level_runner
