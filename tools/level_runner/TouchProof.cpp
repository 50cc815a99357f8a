#include "TouchProof.h"

#include "LevelProof.h"
#include "LevelView.h"

#include <filesystem>
#include <ostream>
#include <sstream>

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

std::vector<TouchLine> planSolutionTouches(const RunOptions& start, const RunOptions& solved,
                                           std::vector<std::string>& problems) {
    const std::vector<ElementTarget> targets = readTargets(solved);
    TouchRun plan;
    plan.targets = &targets;
    RunOptions run = start;
    run.quiet = true;
    run.solutionPath.clear();
    run.pngPath.clear();
    std::ostringstream ignored;
    {
        LevelView view(static_cast<int>(run.width), static_cast<int>(run.height), "", &plan);
        (void)runLevel(run, ignored, &view);
        problems.insert(problems.end(), view.planProblems().begin(), view.planProblems().end());
    }
    return plan.touches;
}

bool proveByTouch(const std::string& levelPath, const ProofStage& stage, int steps, std::ostream& out) {
    const std::uint64_t seed = static_cast<std::uint64_t>(stage.firstSeed);
    RunOptions start;
    start.levelPath = levelPath;
    start.width = stage.width;
    start.height = stage.height;
    start.seed = seed;
    start.scramble = true;
    start.quiet = true;
    std::vector<std::string> problems;
    const std::vector<TouchLine> planned = planSolutionTouches(start, solvedLevel(start), problems);
    for (const std::string& p : problems) out << "problem: by touch: " << p << "\n";

    // Through the text form, as a script file would carry it.
    std::ostringstream script;
    writeTouchScript(planned, script);
    TouchRun replay;
    replay.touches = parseTouchScript(script.str(), "the planned touch script");
    RunOptions run = start;
    run.steps = steps;
    std::ostringstream ignored;
    RunResult result;
    {
        LevelView view(static_cast<int>(run.width), static_cast<int>(run.height), "", &replay);
        result = runLevel(run, ignored, &view);
    }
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
