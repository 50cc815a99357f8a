// level_runner: runs one level document headless and tells whether it is won.
//
//   level_runner LEVEL.json [--solution S.json] [--steps N] [--stage WxH] [--seed S]
//
// Exit codes: 0 won (all receivers ready for 180 consecutive steps), 1 not
// won within the steps, 2 a malformed document, solution or command line.

#include "LevelRun.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr int EXIT_WON = 0;
constexpr int EXIT_NOT_WON = 1;
constexpr int EXIT_BAD_INPUT = 2;

constexpr const char* USAGE =
    "usage: level_runner LEVEL.json [--solution S.json] [--steps N] [--stage WxH] [--seed S]\n";

template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Fills options from the arguments; an error text when they do not fit.
std::string parseArguments(int argc, char** argv, level_runner::RunOptions& options) {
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
        } else if (arg.starts_with("--")) {
            return "unknown option " + std::string(arg);
        } else if (options.levelPath.empty()) {
            options.levelPath = arg;
        } else {
            return "only one level document at a time";
        }
    }
    if (options.levelPath.empty()) return "no level document given";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    level_runner::RunOptions options;
    if (const std::string problem = parseArguments(argc, argv, options); !problem.empty()) {
        std::cerr << "level_runner: " << problem << "\n" << USAGE;
        return EXIT_BAD_INPUT;
    }
    try {
        const level_runner::RunResult result = level_runner::runLevel(options, std::cout);
        return result.won ? EXIT_WON : EXIT_NOT_WON;
    } catch (const level_runner::InputError& e) {
        std::cerr << "level_runner: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
}
