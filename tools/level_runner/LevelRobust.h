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
    int seeds = 2;  // every tested value must win for seeds 1..seeds
    // When above 0, a side is only tried at a third, two thirds and all of
    // this change of its kind (enough to prove a minimum, and cheaper).
    double angleLimit = 0;     // rad
    double positionLimit = 0;  // px
    double sizeLimit = 0;      // share of the radius
};

struct RobustReport {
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

// The values narrower than the minimum, one line each; empty when all fit.
[[nodiscard]] std::vector<std::string> windowsBelow(const RobustReport& report, const WindowMinimum& minimum);

}  // namespace level_runner
