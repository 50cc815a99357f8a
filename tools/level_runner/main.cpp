// level_runner: runs one level document headless and tells whether it is won.
//
//   level_runner LEVEL.json [--solution S.json] [--steps N] [--stage WxH] [--seed S]
//                           [--scramble] [--png FILE]
//   level_runner --check LEVEL.json [--solution S.json]
//   level_runner --prove LEVEL.json [--seeds K]
//
// --scramble starts the level as the game does (scrambled within its locks
// unless levelN.json is one of the fixed levels); --png writes a schematic
// picture of the run. --check checks the document strictly (keys, targets,
// speeds, parameter types, locks, reachable values) and its photon count on
// one run. --prove is the CI proof of one level (see LevelProof.h).
//
// Exit codes: 0 won / valid / proved, 1 not won / not proved, 2 a malformed
// or refused document, solution or command line.

#include "LevelCheck.h"
#include "LevelProof.h"
#include "LevelRun.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr int EXIT_WON = 0;
constexpr int EXIT_NOT_WON = 1;
constexpr int EXIT_BAD_INPUT = 2;

constexpr const char* USAGE =
    "usage: level_runner LEVEL.json [--solution S.json] [--steps N] [--stage WxH] [--seed S] [--scramble] [--png FILE]\n"
    "       level_runner --check LEVEL.json [--solution S.json]\n"
    "       level_runner --prove LEVEL.json [--seeds K]\n";

enum class Mode { Run, Check, Prove };

template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Fills options from the arguments; an error text when they do not fit.
std::string parseArguments(int argc, char** argv, level_runner::RunOptions& options, Mode& mode, int& seeds) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--solution") {
            if (!value(v)) return "--solution needs a file";
            options.solutionPath = v;
        } else if (arg == "--steps") {
            if (!value(v) || !parseWhole(v, options.steps) || options.steps < 1) {
                return "--steps needs a whole number of steps above 0";
            }
        } else if (arg == "--stage") {
            const std::size_t x = value(v) ? v.find('x') : std::string_view::npos;
            if (x == std::string_view::npos || !parseWhole(v.substr(0, x), options.width) ||
                !parseWhole(v.substr(x + 1), options.height) || options.width < 1 || options.height < 1 ||
                options.width > 16384 || options.height > 16384) {
                return "--stage needs WIDTHxHEIGHT in pixels, for example 1024x768";
            }
        } else if (arg == "--seed") {
            if (!value(v) || !parseWhole(v, options.seed)) return "--seed needs a whole number";
        } else if (arg == "--scramble") {
            options.scramble = true;
        } else if (arg == "--png") {
            if (!value(v) || v.empty()) return "--png needs a file";
            options.pngPath = v;
        } else if (arg == "--check") {
            mode = Mode::Check;
        } else if (arg == "--prove") {
            mode = Mode::Prove;
        } else if (arg == "--seeds") {
            if (!value(v) || !parseWhole(v, seeds) || seeds < 1 || seeds > 100) return "--seeds needs 1 to 100";
        } else if (arg.starts_with("--")) {
            return "unknown option " + std::string(arg);
        } else if (options.levelPath.empty()) {
            options.levelPath = arg;
        } else {
            return "only one level document at a time";
        }
    }
    if (options.levelPath.empty()) return "no level document given";
    if (mode != Mode::Run && (options.width != level_runner::DESIGN_WIDTH ||
                              options.height != level_runner::DESIGN_HEIGHT)) {
        return "--check and --prove work on the design stage 1024x768";
    }
    return "";
}

// The strict check and one run (the document values, or the solution)
// counting the photons alive at once.
int check(level_runner::RunOptions options) {
    std::ifstream in(options.levelPath, std::ios::binary);
    if (!in) throw level_runner::InputError("cannot read the level document " + options.levelPath);
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::json document = level_runner::parseDocument(text.str(), options.levelPath);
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
    std::cout << "valid: " << options.levelPath << " (at most " << result.peakPhotons << " photons in "
              << result.stepsRun << " steps)\n";
    return EXIT_WON;
}

// A document whose world needs more memory than there is (so many elements
// or photons) is refused like any other unusable document.
int outOfMemory(const level_runner::RunOptions& options) {
    std::cerr << "level_runner: out of memory running " << options.levelPath
              << "; the document asks for more elements or photons than fit in memory\n";
    return EXIT_BAD_INPUT;
}

}  // namespace

int main(int argc, char** argv) {
    level_runner::RunOptions options;
    Mode mode = Mode::Run;
    int seeds = 5;
    if (const std::string problem = parseArguments(argc, argv, options, mode, seeds); !problem.empty()) {
        std::cerr << "level_runner: " << problem << "\n" << USAGE;
        return EXIT_BAD_INPUT;
    }
    try {
        if (mode == Mode::Check) return check(options);
        if (mode == Mode::Prove) {
            level_runner::ProofOptions proof;
            proof.levelPath = options.levelPath;
            proof.seeds = seeds;
            return level_runner::proveLevel(proof, std::cout) ? EXIT_WON : EXIT_NOT_WON;
        }
        const level_runner::RunResult result = level_runner::runLevel(options, std::cout);
        return result.won ? EXIT_WON : EXIT_NOT_WON;
    } catch (const level_runner::InputError& e) {
        std::cerr << "level_runner: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    } catch (const std::bad_alloc&) {
        return outOfMemory(options);
    }
}
