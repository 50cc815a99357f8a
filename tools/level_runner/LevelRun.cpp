#include "LevelRun.h"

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
#include "platform/TimerQueue.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

std::string readFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(std::string("cannot read the ") + what + " " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* stateOf(const game::Receiver& r) {
    if (r.broken) return "broken";
    return r.ready ? "ready" : "not ready";
}

void printReceivers(const game::Space& space, int step, std::ostream& out) {
    out << "t " << std::setw(3) << step / platform::Clock::FRAME_RATE << " s:";
    const auto& receivers = space.receivers();
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        out << (i ? " |" : "") << " receiver " << i << " " << std::fixed << std::setprecision(3)
            << receivers[i]->value << " " << stateOf(*receivers[i]);
    }
    if (receivers.empty()) out << " no receivers";
    out << "\n";
}

}  // namespace

RunResult runLevel(const RunOptions& options, std::ostream& out) {
    const std::string levelText = readFile(options.levelPath, "level document");
    nlohmann::json solution;
    if (!options.solutionPath.empty()) {
        try {
            solution = nlohmann::json::parse(readFile(options.solutionPath, "solution"));
        } catch (const nlohmann::json::exception& e) {
            throw InputError("solution " + options.solutionPath + " is not valid JSON: " + e.what());
        }
    }

    // The world exactly as a test harness runs it: virtual clock from 0, no
    // pending timers, one seed for every draw, the random table refilled.
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::TimerQueue::clear();
    platform::Random::seed(options.seed);
    game::math::reset();
    game::GameServices::clear();
    game::Space space;
    space.init(options.width, options.height);

    try {
        game::LevelMan::loadFromString(levelText);
    } catch (const InputError&) {
        throw;
    } catch (const std::exception& e) {
        throw InputError(options.levelPath + ": " + e.what());
    }
    if (!options.solutionPath.empty()) applySolution(solution, out);

    int run = 0;
    RunResult result;
    auto ready = space.addEventListener(game::SpaceEvent::ALL_RECEIVERS_READY,
                                        [&run](platform::NativeEvent&) { ++run; });
    auto notReady = space.addEventListener(game::SpaceEvent::RECEIVERS_NOT_READY,
                                           [&run](platform::NativeEvent&) { run = 0; });
    for (int step = 1; step <= options.steps; ++step) {
        platform::Clock::advanceFrame();
        platform::TimerQueue::runDue();
        space.update();
        result.stepsRun = step;
        if (run > result.longestReadyRun) result.longestReadyRun = run;
        if (step % platform::Clock::FRAME_RATE == 0) printReceivers(space, step, out);
        if (run >= WIN_STEPS) {
            result.won = true;
            result.wonAtStep = step;
            break;
        }
    }
    space.removeEventListener(game::SpaceEvent::ALL_RECEIVERS_READY, ready);
    space.removeEventListener(game::SpaceEvent::RECEIVERS_NOT_READY, notReady);
    space.reset();
    platform::TimerQueue::clear();

    if (result.won) {
        out << "won at step " << result.wonAtStep << ": all receivers ready for " << WIN_STEPS
            << " consecutive steps\n";
    } else {
        out << "not won in " << result.stepsRun << " steps: the longest all-ready run was "
            << result.longestReadyRun << " steps (" << WIN_STEPS << " needed)\n";
    }
    return result;
}

}  // namespace level_runner
