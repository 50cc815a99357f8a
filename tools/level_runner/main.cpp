// level_runner: runs one level document headless and tells whether it is won.
//
//   level_runner LEVEL.json [--solution S.json] [--steps N] [--stage WxH] [--seed S]
//                           [--scramble] [--png FILE] [--view FILE] [--touches FILE]
//   level_runner LEVEL.json --scramble --seed S [--draws D] --solution-touches OUT
//   level_runner --check LEVEL.json [--solution S.json] [--against DIR [--wide-copies]]
//   level_runner --prove LEVEL.json [--seeds K] [--start-seeds K] [--require-windows] [--against DIR]
//                        [--wide-copies] [--start-steps N] [--countdown-fails] [--window-seeds K] [--combined-windows]
//                        [--combined-seeds K] [--screen] [--shape-seeds K] [--shape-start-steps N]
//                        [--shape-window-seeds K] [--jobs J] [--view-check OUT.png]
//   level_runner --robust LEVEL.json [--seeds K] [--stage WxH] [--jobs J]
//   level_runner --report DIR [--start-seeds K] [--shape-seeds K] [--start-steps N] [--window-seeds K]
//                        [--shape-window-seeds K] [--no-windows] [--jobs J]
//   level_runner --help
//
// --scramble starts the level as the game does (scrambled within its locks
// unless levelN.json is one of the fixed levels; --draws D scrambles it from
// the generator's draw D of the seed, as the game's log tells of a level it
// scrambled, so the start is that game run's); --png writes a schematic
// picture of the run; --view writes the last frame as the game draws it (the
// photon trails and the element views on black, through the engine on a
// hidden stage of the stage size, read back from the GPU). --check checks the document strictly (keys, targets,
// speeds, parameter types, locks, reachable values) and its photon count on
// one run, and the layout (locks, share of the screen used); with --against
// also the documents in DIR whose layout it nearly copies (with --wide-copies
// also mirrored, turned a quarter or half round, or shifted up to 50 px); on a
// level of the first pack, that no element, handle or beam lies under the
// tutorial's guides and speech box (TutorialAreas.h). --prove is the CI
// proof of one level (see LevelProof.h); its further checks are flags, and
// --jobs J runs its seeds in J worker processes. --robust measures how far each
// adjustable value of the solution may be off and still win on every one of
// the seeds (8 by default), and whether all of them a little off at once still
// win (LevelRobust.h); with --stage on that stage. --report prints the
// figures of every level in DIR per pack and per stage shape, and the levels
// failing each check (LevelReport.h; by default 100 starts of 3600 steps and
// windows on 8 seeds). --prove and --report play every stage of
// PROOF_STAGES (ProofStages.h): 4:3, 16:9, 21:9 and upright 3:4 and 9:16,
// --shape-seeds and --shape-window-seeds setting the depth on all but the
// 4:3 design stage; --prove also plays the start of each stage's first seed
// to its solution through the handles (see TouchProof.h), and with
// --view-check draws the level with its solution through the game's views on
// a 320x240 stage for 200 steps into OUT.png, which fails the proof when an
// element has no view of its own (all of it on one engine, LevelEngine.h).
//
// --touches plays the level as the level select launches it (views and
// handles shown) and feeds the touch script (platform/TouchScript.h, the
// game's own reader; the run's first step is frame 0) through the platform's
// input, one engine frame per step. --solution-touches writes the touch
// script that takes the (scrambled) level to its solution. Level documents,
// solutions and scripts are read only from regular files of a bounded size.
//
// Exit codes: 0 won / valid / proved, or --help; 1 not won / not proved, a
// picture or script that could not be written (a full disk, a file size
// limit: an earlier file of that name is kept), or a folder met on the way
// that cannot be read (a solutions folder or a levels folder that loops or
// is closed to this user); 2 a malformed or refused document, solution or
// command line. Every path a message quotes is a platform::TextExcerpt. A
// command line is refused for an option that the chosen mode would ignore
// (OPTION_USES), an option given twice, or two modes; --stage reads WxH with
// a lower-case x, as lumiva's --size does (platform::StageSize).

#include "LevelCheck.h"
#include "LevelLayout.h"
#include "LevelProof.h"
#include "LevelReport.h"
#include "LevelRobust.h"
#include "LevelRun.h"
#include "LevelView.h"
#include "TouchProof.h"
#include "TutorialAreas.h"

#include "platform/OutputFile.h"
#include "platform/RegularFile.h"
#include "platform/StageSize.h"
#include "platform/TextExcerpt.h"
#include "platform/TouchScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int EXIT_WON = 0;
constexpr int EXIT_NOT_WON = 1;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_UNREADABLE = 1;
constexpr int EXIT_BAD_INPUT = 2;

constexpr const char* USAGE =
    "usage: level_runner LEVEL.json [--solution S.json] [--steps N] [--stage WxH] [--seed S] [--scramble] [--png FILE]\n"
    "                          [--view FILE] [--touches FILE]\n"
    "       level_runner LEVEL.json --scramble --seed S [--draws D] --solution-touches OUT\n"
    "       level_runner --check LEVEL.json [--solution S.json] [--against DIR [--wide-copies]]\n"
    "       level_runner --prove LEVEL.json [--seeds K] [--start-seeds K] [--require-windows] [--against DIR]\n"
    "                          [--wide-copies] [--start-steps N] [--countdown-fails] [--window-seeds K] [--combined-windows]\n"
    "                          [--combined-seeds K] [--screen] [--shape-seeds K] [--shape-start-steps N]\n"
    "                          [--shape-window-seeds K] [--jobs J] [--view-check OUT.png]\n"
    "       level_runner --robust LEVEL.json [--seeds K] [--stage WxH] [--jobs J]\n"
    "       level_runner --report DIR [--start-seeds K] [--shape-seeds K] [--start-steps N] [--window-seeds K]\n"
    "                          [--shape-window-seeds K] [--no-windows] [--jobs J]\n"
    "       level_runner --help\n"
    "limits: --steps 1 to 10000000 (46 hours of play); --draws 1 to 1000000000; level documents and solutions\n"
    "        up to 1 MB; a touch script up to 64 MB with at most 60000 touches in one frame (frame 0 is the first\n"
    "        step); --png, --view, --view-check and --solution-touches into existing folders; --stage WxH with a\n"
    "        lower-case x, up to 16384x16384; each option once, and only in a mode that reads it\n";

// Far beyond any real run: 46 hours of play, and a game's generator after
// years of scrambling (a level's scramble takes a few dozen draws).
constexpr int MAX_STEPS = 10'000'000;
constexpr std::uint64_t MAX_DRAWS = 1'000'000'000;

// Plan: a run that writes its solution touches (--solution-touches).
enum class Mode { Run, Plan, Check, Prove, Robust, Report };

// The modes that read each option: any other mode would ignore it, so it is
// refused there. A bit per Mode.
constexpr unsigned bit(Mode mode) { return 1U << static_cast<unsigned>(mode); }
constexpr unsigned RUNS = bit(Mode::Run) | bit(Mode::Plan);
struct OptionUse {
    std::string_view option;
    unsigned modes;
};
constexpr OptionUse OPTION_USES[] = {
    {"--solution", RUNS | bit(Mode::Check)},
    {"--steps", RUNS | bit(Mode::Check)},
    {"--seed", RUNS | bit(Mode::Check)},
    {"--stage", RUNS | bit(Mode::Robust)},
    {"--scramble", RUNS},
    {"--draws", RUNS},
    {"--png", bit(Mode::Run) | bit(Mode::Check)},
    {"--view", bit(Mode::Run)},
    {"--touches", bit(Mode::Run)},
    {"--solution-touches", bit(Mode::Plan)},
    {"--against", bit(Mode::Check) | bit(Mode::Prove)},
    {"--wide-copies", bit(Mode::Check) | bit(Mode::Prove)},
    {"--seeds", bit(Mode::Prove) | bit(Mode::Robust)},
    {"--jobs", bit(Mode::Prove) | bit(Mode::Robust) | bit(Mode::Report)},
    {"--start-seeds", bit(Mode::Prove) | bit(Mode::Report)},
    {"--shape-seeds", bit(Mode::Prove) | bit(Mode::Report)},
    {"--start-steps", bit(Mode::Prove) | bit(Mode::Report)},
    {"--window-seeds", bit(Mode::Prove) | bit(Mode::Report)},
    {"--shape-window-seeds", bit(Mode::Prove) | bit(Mode::Report)},
    {"--shape-start-steps", bit(Mode::Prove)},
    {"--require-windows", bit(Mode::Prove)},
    {"--countdown-fails", bit(Mode::Prove)},
    {"--combined-windows", bit(Mode::Prove)},
    {"--combined-seeds", bit(Mode::Prove)},
    {"--screen", bit(Mode::Prove)},
    {"--view-check", bit(Mode::Prove)},
    {"--no-windows", bit(Mode::Report)},
};
// The modes' names in messages, by Mode.
constexpr std::string_view MODE_NAMES[] = {"a run", "--solution-touches", "--check", "--prove", "--robust", "--report"};
static_assert(std::size(MODE_NAMES) == static_cast<std::size_t>(Mode::Report) + 1);

// "a run or --check": the modes of `modes`, a run that writes its touches
// being a run ("a run or --check, not with --solution-touches" when only
// the played run reads it).
std::string modeList(unsigned modes) {
    std::vector<std::string_view> names;
    if ((modes & RUNS) != 0) names.push_back(MODE_NAMES[0]);
    for (const Mode m : {Mode::Check, Mode::Prove, Mode::Robust, Mode::Report})
        if ((modes & bit(m)) != 0) names.push_back(MODE_NAMES[static_cast<std::size_t>(m)]);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    if ((modes & RUNS) == bit(Mode::Run)) text += ", not with --solution-touches";
    return text;
}

// "" when every option given is read by the mode, else the refusal of the
// first that is not.
std::string ignoredOption(const std::vector<std::string_view>& given, Mode mode) {
    for (const std::string_view option : given) {
        for (const OptionUse& use : OPTION_USES) {
            if (use.option != option || (use.modes & bit(mode)) != 0) continue;
            const std::string_view modeName = MODE_NAMES[static_cast<std::size_t>(mode)];
            return std::string(option) + " does not go with " + std::string(modeName) + " (it goes with " +
                   modeList(use.modes) + ")";
        }
    }
    return "";
}

// The options of the design measures (robustness, near-copies).
struct DesignOptions {
    std::string against;
    int startSeeds = 0;
    int shapeSeeds = 0;        // --shape-seeds: starts on each stage but the design stage
    int shapeWindowSeeds = 0;  // --shape-window-seeds: window seeds there
    int shapeStartSteps = 0;   // --shape-start-steps: the steps of a start there
    bool requireWindows = false;
    level_runner::ProofOptions proof;  // the proof's further checks and depths (see LevelProof.h)
    bool startStepsGiven = false;
    bool windowSeedsGiven = false;
    bool noWindows = false;            // --report without the windows
};

template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Why a file cannot be written at path (no folder for it, or a folder in its
// place), before anything runs; "" when it can be tried, or for no path.
std::string outputProblem(const char* option, const std::string& path) {
    if (path.empty()) return "";
    const std::string why = platform::RegularFile::writeProblem(path);
    return why.empty() ? "" : std::string(option) + " " + platform::TextExcerpt::of(path) + ": " + why;
}

// The proof's further options: "-" when `arg` is none of them, else "" or the
// error text.
template <typename Value>
std::string proofOption(std::string_view arg, Value&& value, DesignOptions& design) {
    level_runner::ProofOptions& proof = design.proof;
    std::string_view v;
    if (arg == "--start-steps") {
        if (!value(v) || !parseWhole(v, proof.startSteps) || proof.startSteps < 1 || proof.startSteps > 36000) {
            return "--start-steps needs 1 to 36000";
        }
        design.startStepsGiven = true;
    } else if (arg == "--countdown-fails") {
        proof.countdownFails = true;
    } else if (arg == "--window-seeds") {
        if (!value(v) || !parseWhole(v, proof.windowSeeds) || proof.windowSeeds < 1 || proof.windowSeeds > 100) {
            return "--window-seeds needs 1 to 100";
        }
        design.windowSeedsGiven = true;
    } else if (arg == "--combined-windows") {
        proof.combinedWindows = true;
    } else if (arg == "--screen") {
        proof.screen = true;
    } else if (arg == "--combined-seeds") {
        if (!value(v) || !parseWhole(v, proof.combinedSeeds) || proof.combinedSeeds < 1 || proof.combinedSeeds > 100) {
            return "--combined-seeds needs 1 to 100";
        }
    } else if (arg == "--jobs") {
        if (!value(v) || !parseWhole(v, proof.jobs) || proof.jobs < 1 || proof.jobs > 256) {
            return "--jobs needs 1 to 256 worker processes";
        }
    } else {
        return "-";
    }
    return "";
}

// An option given no value: thrown by the parse's value reader.
struct MissingValue {
    std::string option;
};

// "--x" and "-h": what the command line takes for an option, never a value.
bool looksLikeOption(std::string_view argument) { return argument.starts_with("--") || argument == "-h"; }

// Fills options from the arguments; an error text when they do not fit. With
// --help (or -h) anywhere, the rest is not checked: `help` is set and "" returned.
std::string parseArguments(int argc, char** argv, level_runner::RunOptions& options, Mode& mode, int& seeds,
                           DesignOptions& design, std::string& viewPath, std::string& touchesPath,
                           std::string& solutionTouchesPath, bool& help) try {
    std::vector<std::string_view> given;  // the options in order, each once
    std::string_view modeOption;           // --check, --prove, --robust or --report
    for (int i = 1; i < argc; ++i) {
        if (const std::string_view arg = argv[i]; arg == "--help" || arg == "-h") {
            help = true;
            return "";
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The next argument is the value unless it is an option itself:
        // "--png --view x" lacks the picture's file, it does not name it
        // "--view". A missing value ends the parse at once (MissingValue).
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc || looksLikeOption(argv[i + 1])) throw MissingValue{std::string(arg)};
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Each option once: a second value would silently replace the first.
        if (arg.starts_with("--")) {
            if (std::find(given.begin(), given.end(), arg) != given.end())
                return platform::TextExcerpt::of(arg) + " is given twice";
            given.push_back(arg);
        }
        const auto chooseMode = [&](Mode chosen) {
            if (modeOption.empty()) {
                mode = chosen;
                modeOption = arg;
                return std::string();
            }
            return std::string(modeOption) + " and " + std::string(arg) + " do not go together";
        };
        if (arg == "--solution") {
            if (!value(v) || v.empty()) return "--solution needs a file";
            options.solutionPath = v;
        } else if (arg == "--steps") {
            if (!value(v) || !parseWhole(v, options.steps) || options.steps < 1 || options.steps > MAX_STEPS) {
                return "--steps needs a whole number of steps from 1 to " + std::to_string(MAX_STEPS);
            }
        } else if (arg == "--stage") {
            const std::optional<platform::StageSize> size = value(v) ? platform::StageSize::parse(v) : std::nullopt;
            if (!size) {
                return "--stage " + platform::TextExcerpt::of(v) +
                       ": expected WIDTHxHEIGHT with a lower-case x, each 1 to " +
                       std::to_string(platform::StageSize::MAX_SIDE) + " pixels, for example 1024x768";
            }
            options.width = static_cast<std::uint32_t>(size->width);
            options.height = static_cast<std::uint32_t>(size->height);
        } else if (arg == "--seed") {
            if (!value(v) || !parseWhole(v, options.seed)) return "--seed needs a whole number";
        } else if (arg == "--draws") {
            if (!value(v) || !parseWhole(v, options.draws) || options.draws < 1 || options.draws > MAX_DRAWS) {
                return "--draws needs a whole number of draws from 1 to " + std::to_string(MAX_DRAWS);
            }
        } else if (arg == "--scramble") {
            options.scramble = true;
        } else if (arg == "--png") {
            if (!value(v) || v.empty()) return "--png needs a file";
            options.pngPath = v;
        } else if (arg == "--view") {
            if (!value(v) || v.empty()) return "--view needs a file";
            viewPath = v;
        } else if (arg == "--view-check") {
            if (!value(v) || v.empty()) return "--view-check needs a file";
            design.proof.viewCheckPath = v;
        } else if (arg == "--touches") {
            if (!value(v) || v.empty()) return "--touches needs a file";
            touchesPath = v;
        } else if (arg == "--solution-touches") {
            if (!value(v) || v.empty()) return "--solution-touches needs a file";
            solutionTouchesPath = v;
        } else if (arg == "--check" || arg == "--prove" || arg == "--robust" || arg == "--report") {
            const Mode chosen = arg == "--check"   ? Mode::Check
                                : arg == "--prove" ? Mode::Prove
                                : arg == "--robust" ? Mode::Robust
                                                    : Mode::Report;
            if (std::string problem = chooseMode(chosen); !problem.empty()) return problem;
        } else if (arg == "--no-windows") {
            design.noWindows = true;
        } else if (arg == "--against") {
            if (!value(v) || v.empty()) return "--against needs a folder of level documents";
            design.against = v;
        } else if (arg == "--start-seeds") {
            if (!value(v) || !parseWhole(v, design.startSeeds) || design.startSeeds < 1 || design.startSeeds > 200) {
                return "--start-seeds needs 1 to 200";
            }
        } else if (arg == "--shape-seeds") {
            if (!value(v) || !parseWhole(v, design.shapeSeeds) || design.shapeSeeds < 1 || design.shapeSeeds > 200) {
                return "--shape-seeds needs 1 to 200";
            }
        } else if (arg == "--shape-window-seeds") {
            if (!value(v) || !parseWhole(v, design.shapeWindowSeeds) || design.shapeWindowSeeds < 1 ||
                design.shapeWindowSeeds > 100) {
                return "--shape-window-seeds needs 1 to 100";
            }
        } else if (arg == "--shape-start-steps") {
            if (!value(v) || !parseWhole(v, design.shapeStartSteps) || design.shapeStartSteps < 1 ||
                design.shapeStartSteps > 36000) {
                return "--shape-start-steps needs 1 to 36000";
            }
        } else if (arg == "--require-windows") {
            design.requireWindows = true;
        } else if (arg == "--wide-copies") {
            design.proof.wideCopies = true;
        } else if (std::string problem = proofOption(arg, value, design); problem != "-") {
            if (!problem.empty()) return problem;
        } else if (arg == "--seeds") {
            if (!value(v) || !parseWhole(v, seeds) || seeds < 1 || seeds > 100) return "--seeds needs 1 to 100";
        } else if (arg.starts_with("--")) {
            return "unknown option " + platform::TextExcerpt::of(arg);
        } else if (options.levelPath.empty()) {
            options.levelPath = arg;
        } else {
            return "only one level document at a time";
        }
    }
    if (options.levelPath.empty()) return mode == Mode::Report ? "no folder of level documents given" : "no level document given";
    if (mode == Mode::Run && !solutionTouchesPath.empty()) mode = Mode::Plan;
    if (std::string problem = ignoredOption(given, mode); !problem.empty()) return problem;
    if (options.draws > 0 && !options.scramble) return "--draws goes with --scramble";
    if (design.proof.wideCopies && design.against.empty()) return "--wide-copies goes with --against";
    // The folders read, before anything runs (what is in them is read as the
    // run goes).
    if (!design.against.empty()) {
        if (std::string problem = level_runner::levelFolderProblem(design.against, "--against"); !problem.empty())
            return problem;
    }
    if (mode == Mode::Report) {
        if (std::string problem = level_runner::levelFolderProblem(options.levelPath, "--report"); !problem.empty())
            return problem;
    }
    for (const std::string& problem :
         {outputProblem("--png", options.pngPath), outputProblem("--view", viewPath),
          outputProblem("--view-check", design.proof.viewCheckPath),
          outputProblem("--solution-touches", solutionTouchesPath)}) {
        if (!problem.empty()) return problem;
    }
    return "";
} catch (const MissingValue& missing) {
    return missing.option + " needs a value";
}

// The layout line of --check, and the near-copies of documents in `against`
// (problems; with `wide` also turned, mirrored or shifted ones); false when
// there are any.
bool checkLayout(const std::string& path, const nlohmann::json& document, const std::string& against, bool wide) {
    const level_runner::Layout layout = level_runner::layoutOf(document);
    std::cout << "layout: " << layout.elements.size() << " elements, " << layout.locks << " locks, "
              << std::lround(100 * level_runner::screenShare(layout)) << "% of the screen"
              << (level_runner::rightFifthEmpty(layout) ? ", the right fifth empty" : "") << "\n";
    if (against.empty()) return true;
    const auto copies = level_runner::findNearCopies(path, against, wide);
    for (const level_runner::NearCopyFinding& f : copies) std::cout << "problem: " << level_runner::describeCopy(f) << "\n";
    return copies.empty();
}

// The strict check and one run (the document values, or the solution)
// counting the photons alive at once.
int check(level_runner::RunOptions options, const DesignOptions& design) {
    const nlohmann::json document = level_runner::readDocumentFile(options.levelPath, "level document");
    const level_runner::CheckReport report = level_runner::checkDocument(document);
    for (const std::string& w : report.warnings) std::cout << "warning: " << w << "\n";
    for (const std::string& p : report.problems) std::cout << "problem: " << p << "\n";
    if (!report.valid()) return EXIT_BAD_INPUT;
    options.quiet = true;
    options.scramble = false;
    options.photonLimit = level_runner::PHOTON_BUDGET;
    const level_runner::RunResult result = level_runner::runLevel(options, std::cout);
    if (result.overPhotonLimit) {
        std::cout << "problem: " << result.peakPhotons << " photons alive at step " << result.stepsRun
                  << ", over the budget of " << level_runner::PHOTON_BUDGET << " alive at once; the run stopped there\n";
        return EXIT_BAD_INPUT;
    }
    if (!checkLayout(options.levelPath, document, design.against, design.proof.wideCopies)) return EXIT_BAD_INPUT;
    const std::vector<std::string> underTutorial = level_runner::findUnderTutorial(options);
    for (const std::string& p : underTutorial) std::cout << "problem: " << p << "\n";
    if (!underTutorial.empty()) return EXIT_BAD_INPUT;
    std::cout << "valid: " << platform::TextExcerpt::of(options.levelPath) << " (at most " << result.peakPhotons << " photons in "
              << result.stepsRun << " steps)\n";
    return EXIT_WON;
}

// A document whose world needs more memory than there is (so many elements
// or photons) is refused like any other unusable document.
int outOfMemory(const level_runner::RunOptions& options) {
    std::cerr << "level_runner: out of memory running " << platform::TextExcerpt::of(options.levelPath)
              << "; the document asks for more elements or photons than fit in memory\n";
    return EXIT_BAD_INPUT;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) then fails the write with "File too large",
    // which is reported like a full disk, instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    level_runner::RunOptions options;
    Mode mode = Mode::Run;
    int seeds = 0;  // 0: the mode's own default
    DesignOptions design;
    std::string viewPath;
    std::string touchesPath;
    std::string solutionTouchesPath;
    bool help = false;
    if (const std::string problem = parseArguments(argc, argv, options, mode, seeds, design, viewPath, touchesPath,
                                                   solutionTouchesPath, help);
        !problem.empty()) {
        std::cerr << "level_runner: " << problem << "\n" << USAGE;
        return EXIT_BAD_INPUT;
    }
    if (help) {
        std::cout << USAGE;
        return EXIT_WON;
    }
    try {
        if (mode == Mode::Check) return check(options, design);
        if (mode == Mode::Report) {
            level_runner::ReportOptions report;
            report.levelsDir = options.levelPath;
            if (design.startSeeds > 0) report.startSeeds = design.startSeeds;
            if (design.shapeSeeds > 0) report.shapeSeeds = design.shapeSeeds;
            if (design.shapeWindowSeeds > 0) report.shapeWindowSeeds = design.shapeWindowSeeds;
            if (design.startStepsGiven) report.startSteps = design.proof.startSteps;
            if (design.windowSeedsGiven) report.windowSeeds = design.proof.windowSeeds;
            report.jobs = design.proof.jobs;
            report.windows = !design.noWindows;
            level_runner::writeReport(report, std::cout, std::cerr);
            return EXIT_WON;
        }
        if (mode == Mode::Robust) {
            level_runner::RobustOptions robust;
            robust.levelPath = options.levelPath;
            robust.width = options.width;
            robust.height = options.height;
            if (seeds > 0) robust.seeds = seeds;
            robust.jobs = design.proof.jobs;
            const level_runner::RobustReport report = level_runner::measureRobustness(robust);
            level_runner::printRobustness(report, std::cout);
            if (report.solutionWins) {
                const level_runner::CombinedReport combined =
                    level_runner::measureCombined(robust, level_runner::WindowMinimum(), design.proof.combinedCap);
                level_runner::printCombined(combined, robust.seeds, std::cout);
            }
            return report.solutionWins ? EXIT_WON : EXIT_NOT_WON;
        }
        if (mode == Mode::Prove) {
            level_runner::ProofOptions proof = design.proof;
            proof.levelPath = options.levelPath;
            if (seeds > 0) proof.seeds = seeds;
            proof.startSeeds = design.startSeeds;
            proof.shapeSeeds = design.shapeSeeds;
            proof.shapeWindowSeeds = design.shapeWindowSeeds;
            proof.shapeStartSteps = design.shapeStartSteps;
            proof.requireWindows = design.requireWindows;
            proof.against = design.against;
            proof.stages = level_runner::PROOF_STAGES;
            proof.byTouch = true;
            return level_runner::proveLevel(proof, std::cout) ? EXIT_WON : EXIT_NOT_WON;
        }
        if (mode == Mode::Plan) {
            std::vector<std::string> problems;
            const platform::TouchScript touches =
                level_runner::planSolutionTouches(options, level_runner::solvedLevel(options), problems);
            for (const std::string& p : problems) std::cout << "problem: " << p << "\n";
            std::ostringstream text;
            touches.write(text);
            if (const std::string why = platform::OutputFile::write(solutionTouchesPath, text.str()); !why.empty())
                throw level_runner::OutputError("cannot write the touch script " +
                                                platform::TextExcerpt::of(solutionTouchesPath) + ": " + why);
            std::cout << "wrote " << touches.size() << " touches to " << platform::TextExcerpt::of(solutionTouchesPath)
                      << "\n";
            return problems.empty() ? EXIT_WON : EXIT_NOT_WON;
        }
        level_runner::TouchRun touchRun;
        if (!touchesPath.empty()) {
            try {
                touchRun.touches = platform::TouchScript::load(touchesPath);
            } catch (const std::invalid_argument& e) {
                throw level_runner::InputError(std::string("--touches ") + e.what());
            }
        }
        std::unique_ptr<level_runner::LevelView> view;
        if (!viewPath.empty() || !touchesPath.empty()) {
            view = std::make_unique<level_runner::LevelView>(static_cast<int>(options.width),
                                                             static_cast<int>(options.height), viewPath,
                                                             touchesPath.empty() ? nullptr : &touchRun);
        }
        const level_runner::RunResult result = level_runner::runLevel(options, std::cout, view.get());
        return result.won ? EXIT_WON : EXIT_NOT_WON;
    } catch (const level_runner::InputError& e) {
        std::cerr << "level_runner: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    } catch (const level_runner::OutputError& e) {
        std::cerr << "level_runner: " << e.what() << "\n";
        return EXIT_NOT_WRITTEN;
    } catch (const std::filesystem::filesystem_error& e) {
        // A folder met on the way (a solutions folder, the levels of
        // --against or --report) that cannot be listed or looked into.
        std::cerr << "level_runner: cannot read " << platform::TextExcerpt::of(e.path1().string()) << ": "
                  << e.code().message() << "\n";
        return EXIT_UNREADABLE;
    } catch (const std::bad_alloc&) {
        return outOfMemory(options);
    }
}
