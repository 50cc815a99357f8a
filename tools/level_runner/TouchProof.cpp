#include "TouchProof.h"

#include "LevelView.h"
#include "Solution.h"

#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace level_runner {

RunOptions solvedLevel(const RunOptions& level) {
    RunOptions solved = level;
    solved.scramble = false;
    if (solved.solutionPath.empty()) {
        const std::string sidecar = sidecarSolutionPath(level.levelPath);
        if (std::filesystem::exists(sidecar)) solved.solutionPath = sidecar;
    }
    return solved;
}

namespace {

// Plans the touches that take the level `start` builds to the targets of
// `touches`, on `view`, which plays them (it was made with `touches`).
void planOn(LevelView& view, const RunOptions& start, std::vector<std::string>& problems) {
    RunOptions run = start;
    run.quiet = true;
    run.solutionPath.clear();
    run.pngPath.clear();
    std::ostringstream ignored;
    (void)runLevel(run, ignored, &view);
    problems.insert(problems.end(), view.planProblems().begin(), view.planProblems().end());
}

}  // namespace

platform::TouchScript planSolutionTouches(const RunOptions& start, const RunOptions& solved,
                                          std::vector<std::string>& problems) {
    const std::vector<ElementTarget> targets = readTargets(solved);
    TouchRun plan;
    plan.targets = &targets;
    LevelView view(static_cast<int>(start.width), static_cast<int>(start.height), "", &plan);
    planOn(view, start, problems);
    return plan.touches;
}

bool proveByTouch(LevelEngine& engine, const std::string& levelPath, const ProofStage& stage, int steps,
                  std::ostream& out) {
    const std::uint64_t seed = static_cast<std::uint64_t>(stage.firstSeed);
    RunOptions start;
    start.levelPath = levelPath;
    start.width = stage.width;
    start.height = stage.height;
    start.seed = seed;
    start.scramble = true;
    start.quiet = true;
    // One view plans and then replays, on the engine the proof's stages
    // share: starting the engine and building the atlases is most of a short
    // run's time.
    const std::vector<ElementTarget> targets = readTargets(solvedLevel(start));
    TouchRun touches;
    touches.targets = &targets;
    engine.setStage(static_cast<int>(stage.width), static_cast<int>(stage.height));
    LevelView view(engine, "", &touches);
    std::vector<std::string> problems;
    planOn(view, start, problems);
    const platform::TouchScript planned = touches.touches;
    for (const std::string& p : problems) out << "problem: by touch: " << p << "\n";

    // Through the text form, as a script file would carry it, on a fresh run.
    std::ostringstream script;
    planned.write(script);
    touches.targets = nullptr;
    try {
        touches.touches = platform::TouchScript::parse(script.str());
    } catch (const std::invalid_argument& e) {
        throw InputError(std::string("the planned touch script: ") + e.what());
    }
    RunOptions run = start;
    run.steps = steps;
    std::ostringstream ignored;
    const RunResult result = runLevel(run, ignored, &view);
    out << "by touch, seed " << seed << " (" << planned.size() << " touches): ";
    if (result.won) {
        out << "won at step " << result.wonAtStep << "\n";
    } else {
        out << "NOT WON in " << result.stepsRun << " steps (longest all-ready run " << result.longestReadyRun
            << ")\n";
    }
    return result.won && problems.empty();
}

}  // namespace level_runner
