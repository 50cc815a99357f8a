#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace level_runner {

// The kinds of values a player sets by dragging a handle (parameters step
// through fixed values and have no window).
enum class ValueKind { Angle, Position, Size };

// How far one adjustable value of a level's solution may be off and the level
// still be won: the largest tested change below and above the solution value
// (angles in radians, positions in pixels, sizes as a share of the radius).
// An open side reaches the handle's stop (its lock range, lock circle or
// screen margin) still winning: the finger cannot overshoot there.
struct ValueWindow {
    int element = 0;
    std::string className;
    std::string key;  // "angle", "x", "y" or "radius"
    ValueKind kind = ValueKind::Angle;
    double below = 0;
    double above = 0;
    bool belowOpen = false;
    bool aboveOpen = false;

    // The narrower side; an open side counts as unbounded.
    [[nodiscard]] double narrowest() const;
};

struct RobustOptions {
    std::string levelPath;
    // The stage the runs play on. The changes are reckoned on the 4:3 design
    // stage (radians, its pixels, shares of the radius) and written in design
    // units, so on any stage they are the same share of the field.
    unsigned width = 1024;
    unsigned height = 768;
    // Every tested value must win for seeds 1..seeds: the window reported is
    // the one that holds on all of them.
    int seeds = 8;
    int jobs = 1;   // worker processes for the seeds of one value (see WorkerPool.h)
    // When above 0, a side is only tried at a third, two thirds and all of
    // this change of its kind (enough to prove a minimum, and cheaper).
    double angleLimit = 0;     // rad
    double positionLimit = 0;  // px
    double sizeLimit = 0;      // share of the radius
};

struct RobustReport {
    int seeds = 0;              // each window holds on every one of seeds 1..seeds
    bool solutionWins = false;  // the unchanged solution, every seed
    std::vector<ValueWindow> windows;
};

// The least window a player's finger needs, per kind.
struct WindowMinimum {
    double angle = 0.03;    // rad
    double position = 6;    // px
    double size = 0.03;     // share of the radius
};

// Changes one adjustable value at a time (the document values, with the
// sidecar solution laid over them) outward in growing steps and runs the
// level for every seed at each, up to the first change that loses.
// InputError when the document or its sidecar cannot be used.
[[nodiscard]] RobustReport measureRobustness(const RobustOptions& options);

// One line per value and one for the narrowest window of each kind.
void printRobustness(const RobustReport& report, std::ostream& out);

// Every adjustable value off at once by half the least window of its kind
// (WindowMinimum), each to either side: a finger that misses every value a
// little. One sign pattern per combination of sides, 2^k for k values; above
// `patternCap` patterns a fixed sample of that many (all values low, all
// high, then patterns of a fixed pseudo-random sequence). A level with fewer
// than two adjustable values has no patterns. Every pattern must win on seeds
// 1..seeds (RobustOptions::seeds).
struct CombinedReport {
    int values = 0;      // the adjustable values
    long long all = 0;   // sign patterns there are (2^values)
    int tried = 0;       // patterns tried
    struct Loss {
        std::string pattern;  // one sign per value, in report order: "+-+"
        int lostSeeds = 0;    // of the seeds tried
    };
    std::vector<Loss> losses;
    std::vector<std::string> valueNames;  // "element 2 angle", in pattern order
};
[[nodiscard]] CombinedReport measureCombined(const RobustOptions& options, const WindowMinimum& minimum,
                                             int patternCap = 64);

// One line for all patterns and one per losing pattern.
void printCombined(const CombinedReport& report, int seeds, std::ostream& out);

// The values narrower than the minimum, one line each; empty when all fit.
[[nodiscard]] std::vector<std::string> windowsBelow(const RobustReport& report, const WindowMinimum& minimum);

}  // namespace level_runner
