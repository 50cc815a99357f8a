/*
 * Plays one level from its JSON text: it builds a world, applies a solution if there is one, and
 * steps the world until it is won, passes the photon limit, runs out of steps or is ended by its
 * view. The clock, timer queue, random generator, maths state and services are shared by the whole
 * process, so they are reset before the world is built, and the world and timers are emptied again
 * after the run. During the loop two listeners on the space keep the count of ready steps, from
 * which the win and the tallies in the result follow.
 */
#include "LevelRun.h"

#include "LevelCheck.h"
#include "LevelPicture.h"
#include "Solution.h"

#include "game/GameServices.h"
#include "game/Space.h"
#include "game/SpaceEvent.h"
#include "game/levelpacks/LevelMan.h"
#include "game/math.h"
#include "game/optics/Receiver.h"
#include "platform/Clock.h"
#include "platform/NativeEvent.h"
#include "platform/Random.h"
#include "platform/TextExcerpt.h"
#include "platform/TimerQueue.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <exception>
#include <filesystem>
#include <algorithm>
#include <iomanip>
#include <memory>
#include <ostream>

namespace level_runner {

namespace {

// Broken is tested first, so a receiver that is both broken and ready is told as broken.
const char* stateOf(const game::Receiver& r) {
    if (r.broken) return "broken";
    return r.ready ? "ready" : "not ready";
}

void printReceivers(const game::Space& space, int step, std::ostream& out) {
    // The caller passes multiples of FRAME_RATE, so the division gives whole seconds: step 180
    // prints as 3 at 60 steps per second.
    out << "t " << std::setw(3) << step / platform::Clock::FRAME_RATE << " s:";
    const auto& receivers = space.receivers();
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        out << (i ? " |" : "") << " receiver " << i << " " << std::fixed << std::setprecision(3)
            << receivers[i]->value << " " << stateOf(*receivers[i]);
    }
    if (receivers.empty()) out << " no receivers";
    out << "\n";
}

// Swallows the per-second lines of a quiet run.
class NullBuffer : public std::streambuf {
protected:
    // The buffer has no put area, so characters arrive here one by one; handing the character back
    // means success and keeps the stream from going into a failed state.
    int overflow(int c) override { return c; }
};

// Marks and tells a run that passed its photon limit (see RunOptions).
bool overPhotonLimit(const RunOptions& options, RunResult& result) {
    // The limit itself is still allowed: with a limit of 500, a peak of 500 goes on and 501 stops.
    if (options.photonLimit == 0 || result.peakPhotons <= options.photonLimit) return false;
    result.overPhotonLimit = true;
    return true;
}

}  // namespace

std::unique_ptr<game::Space> startWorld(const std::string& levelText, const WorldStart& start,
                                        const std::string& label) {
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::TimerQueue::clear();
    // Seeded before the random table is refilled and the space is built, so that what they draw
    // follows from the seed.
    platform::Random::seed(start.seed);
    game::math::reset();
    game::GameServices::clear();
    auto space = std::make_unique<game::Space>();
    space->init(start.width, start.height);
    try {
        game::LevelMan::loadFromString(levelText);
        if (start.scramble) {
            // Set-up may have drawn from the generator already, so a wanted draw count is reached
            // by seeding again and not by drawing on from here.
            if (start.draws > 0) {
                // The generator as the game run left it: seeded, then `draws` drawn.
                platform::Random::seed(start.seed);
                while (platform::Random::drawCount() < start.draws) (void)platform::Random::uniform();
            }
            space->applyRandomValues();
        }
    } catch (const std::exception& e) {
        // Emptied while the space still exists; the throw then destroys it, and no timer of the
        // refused level stays queued.
        space->reset();
        platform::TimerQueue::clear();
        throw InputError(platform::TextExcerpt::of(label) + ": " + e.what());
    }
    return space;
}

int levelIdOfPath(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    constexpr std::string_view PREFIX = "level";
    constexpr std::string_view SUFFIX = ".json";
    // The <= demands at least one character between prefix and suffix: "level.json" gives -1,
    // "level12.json" leaves "12".
    if (name.size() <= PREFIX.size() + SUFFIX.size() || !name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) {
        return -1;
    }
    const std::string digits = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    // Six digits at most, so the value stays within 999999 and std::stoi cannot overflow.
    if (digits.size() > 6) return -1;
    for (char c : digits) {
        // isdigit is undefined for negative values, which a plain char may hold.
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    }
    return std::stoi(digits);
}

RunResult runLevel(const RunOptions& options, std::ostream& log, RunView* view) {
    NullBuffer nothing;
    std::ostream silent(&nothing);
    std::ostream& out = options.quiet ? silent : log;
    // Both files are read before startWorld resets the shared state, so unreadable input throws
    // before a world exists.
    const std::string levelText = readInputFile(options.levelPath, "level document");
    nlohmann::json solution;
    if (!options.solutionPath.empty()) {
        solution = parseDocument(readInputFile(options.solutionPath, "solution"),
                                 "solution " + platform::TextExcerpt::of(options.solutionPath));
    }

    const int id = levelIdOfPath(options.levelPath);
    WorldStart start;
    start.width = options.width;
    start.height = options.height;
    start.seed = options.seed;
    // A file without a level id is scrambled whenever asked; with an id, LevelMan decides.
    start.scramble = options.scramble && (id < 0 || game::LevelMan::isScrambled(id));
    start.draws = options.draws;
    const std::unique_ptr<game::Space> world = startWorld(levelText, start, options.levelPath);
    game::Space& space = *world;
    if (options.scramble && id < 0) {
        out << "note: " << platform::TextExcerpt::of(options.levelPath)
            << " is not named levelN.json; scrambled as any level\n";
    }
    RunResult result;
    result.scrambled = start.scramble;
    // Applied before the view begins, so begin() already sees the solved element values;
    // readTargets relies on this.
    if (options.solutionValues != nullptr) {
        applySolution(*options.solutionValues, out);
    } else if (!options.solutionPath.empty()) {
        applySolution(solution, out);
    }

    std::unique_ptr<LevelPicture> picture;
    if (!options.pngPath.empty()) {
        picture = std::make_unique<LevelPicture>(static_cast<int>(options.width), static_cast<int>(options.height));
    }
    int run = 0;
    // run is a local captured by reference, so both listeners have to be gone before this function
    // returns.
    auto ready = space.addEventListener(game::SpaceEvent::ALL_RECEIVERS_READY,
                                        [&run](platform::NativeEvent&) { ++run; });
    auto notReady = space.addEventListener(game::SpaceEvent::RECEIVERS_NOT_READY,
                                           [&run](platform::NativeEvent&) { run = 0; });
    if (view) view->begin(space);
    for (int step = 1; step <= options.steps; ++step) {
        if (view) {
            view->step(space);
        } else {
            // The clock moves first, so timers due at the new time fire before the world is
            // updated.
            platform::Clock::advanceFrame();
            platform::TimerQueue::runDue();
            space.update();
        }
        result.stepsRun = step;
        result.peakPhotons = std::max(result.peakPhotons, space.photons().size());
        // Leaves before the picture and the ready tallies, so the step that broke the limit can
        // neither win nor be traced.
        if (overPhotonLimit(options, result)) break;
        if (picture) picture->trace(space);
        // Tallied before the win test, so a won run reports WIN_STEPS as its longest.
        if (run > result.longestReadyRun) result.longestReadyRun = run;
        if (run > 0 && result.firstReadyStep == 0) result.firstReadyStep = step;
        if (step % platform::Clock::FRAME_RATE == 0) printReceivers(space, step, out);
        // A level that is ready from step 121 on wins at step 300, its 180th ready step.
        if (run >= WIN_STEPS) {
            result.won = true;
            result.wonAtStep = step;
            break;
        }
        // Tested after the win, so a view that finishes on the winning step does not hide it.
        if (view && view->finished()) break;
    }
    // The view and the picture still read the world, so they finish before the space is reset.
    if (view) view->end(space);
    if (picture) {
        picture->draw(space);
        picture->save(options.pngPath);
    }
    space.removeEventListener(game::SpaceEvent::ALL_RECEIVERS_READY, ready);
    space.removeEventListener(game::SpaceEvent::RECEIVERS_NOT_READY, notReady);
    space.reset();
    platform::TimerQueue::clear();

    if (result.overPhotonLimit) {
        out << "stopped at step " << result.stepsRun << ": " << result.peakPhotons << " photons alive, more than "
            << options.photonLimit << "\n";
    } else if (result.won) {
        out << "won at step " << result.wonAtStep << ": all receivers ready for " << WIN_STEPS
            << " consecutive steps\n";
    } else {
        out << "not won in " << result.stepsRun << " steps: the longest all-ready run was "
            << result.longestReadyRun << " steps (" << WIN_STEPS << " needed)\n";
    }
    return result;
}

}  // namespace level_runner
