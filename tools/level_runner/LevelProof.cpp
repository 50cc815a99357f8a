#include "LevelProof.h"

#include "LevelCheck.h"
#include "LevelEngine.h"
#include "LevelLayout.h"
#include "LevelRobust.h"
#include "LevelRun.h"
#include "LevelView.h"
#include "ScreenCheck.h"
#include "SeedRuns.h"
#include "Solution.h"
#include "TouchProof.h"

#include "game/DesignArea.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/TextExcerpt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

// Level 0 introduces the game: the receiver lights up by itself.
constexpr int INTRODUCTION_LEVEL = 0;

// The most photons a run on `stage` may keep alive at once: the budget of the
// design area, grown with the stage's width over the area's, since on a wider
// stage photons that leave the area fly on across its side margins.
unsigned photonBudget(const ProofStage& stage) {
    const double areaWidth = game::DesignArea::of(stage.width, stage.height).width;
    return static_cast<unsigned>(PHOTON_BUDGET * std::max(1.0, stage.width / areaWidth));
}

// The lines about one stage begin with its name when the proof has several.
std::string stageLabel(const ProofOptions& options, const ProofStage& stage) {
    return options.stages.size() > 1 ? stage.name() + ": " : "";
}

// Every value within a finger's error, also all of them a little off at
// once, on one stage.
bool proveWindows(const ProofOptions& options, const ProofStage& stage, bool first, std::ostream& out) {
    const std::string label = stageLabel(options, stage);
    const int windowSeeds = !first && options.shapeWindowSeeds > 0 ? options.shapeWindowSeeds : options.windowSeeds;
    bool proved = true;
    if (options.requireWindows) {
        RobustOptions robust;
        robust.levelPath = options.levelPath;
        robust.width = stage.width;
        robust.height = stage.height;
        robust.seeds = windowSeeds;
        robust.jobs = options.jobs;
        const WindowMinimum minimum;
        robust.angleLimit = minimum.angle;
        robust.positionLimit = minimum.position;
        robust.sizeLimit = minimum.size;
        const std::vector<std::string> narrow = windowsBelow(measureRobustness(robust), minimum);
        for (const std::string& n : narrow) out << label << "problem: " << n << "\n";
        if (narrow.empty()) {
            out << label << "every adjustable value wins within a finger's error on " << robust.seeds << " seeds\n";
        }
        proved = proved && narrow.empty();
    }
    if (options.combinedWindows) {
        RobustOptions robust;
        robust.levelPath = options.levelPath;
        robust.width = stage.width;
        robust.height = stage.height;
        robust.seeds = options.combinedSeeds > 0 && first ? options.combinedSeeds : windowSeeds;
        robust.jobs = options.jobs;
        const CombinedReport combined = measureCombined(robust, WindowMinimum(), options.combinedCap);
        out << label;
        printCombined(combined, robust.seeds, out);
        for (const CombinedReport::Loss& loss : combined.losses) {
            out << label << "problem: with every adjustable value off by half the least window at once (signs "
                << loss.pattern << "), the level loses on " << loss.lostSeeds << " of " << robust.seeds
                << " seeds\n";
            proved = false;
        }
    }
    return proved;
}

// The player's side of a level that holds on every stage at once: the bar
// and the screen's edges, and a layout of its own.
bool proveLayout(const ProofOptions& options, std::ostream& out) {
    bool proved = true;
    if (options.screen) {
        ScreenOptions screen;
        screen.levelPath = options.levelPath;
        screen.seeds = options.startSeeds > 0 ? options.startSeeds : options.seeds;
        screen.stages = options.stages;
        const std::vector<std::string> covered = checkScreen(screen);
        for (const std::string& c : covered) out << "problem: " << c << "\n";
        if (covered.empty()) {
            out << "every emitter and handle clear of the bar and on the screen on " << screen.stages.size()
                << " stages, in the solution and " << screen.seeds << " starts\n";
        }
        proved = proved && covered.empty();
    }
    if (!options.against.empty()) {
        for (const NearCopyFinding& f : findNearCopies(options.levelPath, options.against, options.wideCopies)) {
            out << "problem: " << describeCopy(f) << "\n";
            proved = false;
        }
    }
    return proved;
}

// The start runs of one stage, its first seed first: a line for each start
// that wins or (when that fails the proof) starts the countdown by itself,
// and one for all; true when none did.
bool reportStarts(const std::vector<RunResult>& begun, const ProofStage& stage, int steps,
                  const ProofOptions& options, std::ostream& out) {
    const std::string label = stageLabel(options, stage);
    int wins = 0;
    int countdowns = 0;
    unsigned peak = 0;
    bool scrambled = false;
    for (std::size_t k = 0; k < begun.size(); ++k) {
        const RunResult& r = begun[k];
        const std::size_t seed = static_cast<std::size_t>(stage.firstSeed) + k;
        peak = std::max(peak, r.peakPhotons);
        scrambled = scrambled || r.scrambled;
        const char* kind = r.scrambled ? "scrambled start" : "start as written";
        if (r.won) {
            ++wins;
            out << label << kind << ", seed " << seed << ": WON BY ITSELF at step " << r.wonAtStep << "\n";
        } else if (r.firstReadyStep > 0) {
            ++countdowns;
            out << label << kind << ", seed " << seed << ": "
                << (options.countdownFails ? "THE COUNTDOWN STARTS" : "the countdown starts") << " by itself at step "
                << r.firstReadyStep << " (all receivers ready for at most " << r.longestReadyRun << " steps)\n";
        }
    }
    out << label << (scrambled ? "scrambled start" : "start as written") << ", seeds " << stage.firstSeed << " to "
        << stage.firstSeed + static_cast<int>(begun.size()) - 1 << ", " << steps << " steps: " << wins
        << " won by itself, the countdown started by itself in " << countdowns << " more, at most " << peak
        << " photons\n";
    return wins == 0 && (!options.countdownFails || countdowns == 0);
}

// The runs of one stage (options.stages[s]) that take no engine, run in
// worker processes: the solution on every seed, the starts, the windows, and
// the photon budget over them all. `run` is the solved level. True when
// everything holds.
bool proveStageRuns(const ProofOptions& options, int id, RunOptions run, std::size_t s, std::ostream& out) {
    bool proved = true;
    const ProofStage& stage = options.stages[s];
    const std::string label = stageLabel(options, stage);
    unsigned peak = 0;
    run.width = stage.width;
    run.height = stage.height;
    run.steps = options.winSteps;
    run.scramble = false;
    const std::vector<RunResult> solved = runSeeds(run, 1, options.seeds, options.jobs);
    for (std::size_t k = 0; k < solved.size(); ++k) {
        const RunResult& won = solved[k];
        peak = std::max(peak, won.peakPhotons);
        out << label << "solution, seed " << k + 1 << ": ";
        if (won.won) {
            out << "won at step " << won.wonAtStep;
        } else {
            out << "NOT WON in " << won.stepsRun << " steps (longest all-ready run " << won.longestReadyRun << ")";
            proved = false;
        }
        out << ", at most " << won.peakPhotons << " photons\n";
    }

    // The introduction is only watched: the player adjusts nothing there.
    if (id == INTRODUCTION_LEVEL) {
        out << label << "level " << id << " is the introduction; its start is its solution\n";
    } else {
        RunOptions start = run;
        start.solutionPath.clear();
        start.scramble = true;
        start.steps = s > 0 && options.shapeStartSteps > 0 ? options.shapeStartSteps : options.startSteps;
        const int designSeeds = options.startSeeds > 0 ? options.startSeeds : options.seeds;
        const int count = s > 0 && options.shapeSeeds > 0 ? options.shapeSeeds : designSeeds;
        const std::vector<RunResult> begun = runSeeds(start, stage.firstSeed, count, options.jobs);
        for (const RunResult& r : begun) peak = std::max(peak, r.peakPhotons);
        if (!reportStarts(begun, stage, start.steps, options, out)) proved = false;
    }

    if (!proveWindows(options, stage, s == 0, out)) proved = false;
    if (peak > photonBudget(stage)) {
        out << label << "problem: up to " << peak << " photons alive at once; the budget is " << photonBudget(stage)
            << " (lower the flux or shorten the paths)\n";
        proved = false;
    }
    return proved;
}

// The view check (see ProofOptions::viewCheckPath) on `engine`, with the
// solution at `solutionPath` (empty: the document's own values).
bool proveViews(const ProofOptions& options, const std::string& solutionPath, LevelEngine& engine, std::ostream& out) {
    RunOptions run;
    run.levelPath = options.levelPath;
    run.solutionPath = solutionPath;
    run.width = VIEW_CHECK_STAGE.width;
    run.height = VIEW_CHECK_STAGE.height;
    run.steps = VIEW_CHECK_STEPS;
    run.quiet = true;
    engine.setStage(static_cast<int>(run.width), static_cast<int>(run.height));
    LevelView view(engine, options.viewCheckPath);
    std::ostringstream ignored;
    try {
        (void)runLevel(run, ignored, &view);
    } catch (const InputError& e) {
        out << "problem: the level cannot be drawn through the game's views: " << e.what() << "\n";
        return false;
    }
    for (const std::string& undrawn : view.undrawnClasses())
        out << "problem: no element view is registered for " << undrawn << "; its elements are left undrawn\n";
    if (!view.undrawnClasses().empty()) return false;
    out << "drawn through the game's views on " << VIEW_CHECK_STAGE.name() << " for " << VIEW_CHECK_STEPS
        << " steps, every element with a view of its own: " << platform::TextExcerpt::of(options.viewCheckPath) << "\n";
    return true;
}

}  // namespace

bool proveLevel(const ProofOptions& options, std::ostream& out) {
    bool proved = true;
    const CheckReport report = checkDocument(readDocumentFile(options.levelPath, "level document"));
    for (const std::string& w : report.warnings) out << "warning: " << w << "\n";
    for (const std::string& p : report.problems) out << "problem: " << p << "\n";
    if (!report.valid()) return false;

    const int id = levelIdOfPath(options.levelPath);
    const bool fixed = id >= 0 && !game::LevelMan::isScrambled(id);
    RunOptions run;
    run.levelPath = options.levelPath;
    run.quiet = true;
    // A sidecar holds the solution of a fixed level, and on a scrambled one
    // the values the scrambling leaves as written (the back-side buttons).
    const std::string sidecar = sidecarSolutionPath(options.levelPath);
    if (std::filesystem::exists(sidecar)) {
        run.solutionPath = sidecar;
    } else if (fixed) {
        out << "problem: level " << id << " starts as written, so it needs its solution in "
            << platform::TextExcerpt::of(sidecar) << "\n";
        return false;
    }

    // The lines of each stage, and then of the view check, in that order:
    // the runs in worker processes come first for every stage, the runs
    // through the engine after them (a fork must come before the engine
    // starts its threads). Lines found before an error are printed with it.
    std::vector<std::ostringstream> stageLines(options.stages.size());
    std::ostringstream viewLines;
    const auto print = [&] {
        for (const std::ostringstream& lines : stageLines) out << lines.str();
        out << viewLines.str();
    };
    try {
        for (std::size_t s = 0; s < options.stages.size(); ++s) {
            if (!proveStageRuns(options, id, run, s, stageLines[s])) proved = false;
        }
        // Made at the size it draws on, if it draws (see LevelEngine.h).
        const ProofStage& engineStage = options.viewCheckPath.empty() ? options.stages.front() : VIEW_CHECK_STAGE;
        std::unique_ptr<LevelEngine> engine;
        const auto shared = [&]() -> LevelEngine& {
            if (!engine) engine = std::make_unique<LevelEngine>(engineStage.width, engineStage.height, true);
            return *engine;
        };
        if (options.byTouch) {
            for (std::size_t s = 0; s < options.stages.size(); ++s) {
                const ProofStage& stage = options.stages[s];
                const std::string label = stageLabel(options, stage);
                std::ostringstream touched;
                const bool won = proveByTouch(shared(), options.levelPath, stage, options.winSteps, touched);
                std::istringstream lines(touched.str());
                for (std::string line; std::getline(lines, line);) stageLines[s] << label << line << "\n";
                if (!won) {
                    stageLines[s] << label << "NOT PROVED by touch: " << platform::TextExcerpt::of(options.levelPath)
                                  << "\n";
                    proved = false;
                }
            }
        }
        if (!options.viewCheckPath.empty() &&
            !proveViews(options, run.solutionPath, shared(), viewLines)) {
            proved = false;
        }
    } catch (...) {
        print();
        throw;
    }
    print();

    if (!proveLayout(options, out)) proved = false;
    out << (proved ? "proved" : "NOT PROVED") << ": " << platform::TextExcerpt::of(options.levelPath) << "\n";
    return proved;
}

}  // namespace level_runner
