#pragma once

#include "platform/geom/Point.h"

#include <string>
#include <vector>

namespace level_runner {

// A stage the screen check lays a level out on, in pixels.
struct ScreenStage {
    unsigned width = 0;
    unsigned height = 0;
};

// From a 3:4 portrait tablet over the 4:3 design stage and a 16:9 phone to a
// 21:9 wide screen.
inline const std::vector<ScreenStage> SCREEN_STAGES = {{768, 1024}, {1024, 768}, {1136, 640}, {2560, 1080}};

struct ScreenOptions {
    std::string levelPath;
    int seeds = 20;  // scrambled starts 1..seeds, besides the solution
    std::vector<ScreenStage> stages = SCREEN_STAGES;
};

// Whether a player can see and reach the level on every stage: laid out by
// the game's level manager on each stage, in its solution (the sidecar
// solution over the document values) and in its start for every seed
// (scrambled as the game starts it; as written on a fixed level), no
// emitter (its drawn bar) and no handle (move, turn, size, parameter: the
// colour icons are parameter handles) lies under the in-game bar's buttons
// (the menu button; the next-level button, where the countdown clock shows
// too) or reaches past the edge of the screen. Handles and bar buttons are
// checked at both interface sizes (screens up to 200 dpi and denser ones).
// One line per finding: the element, what of it, where, on which stage and
// in which states. InputError when the document cannot be used.
[[nodiscard]] std::vector<std::string> checkScreen(const ScreenOptions& options);

// The distance from p to the segment from a to b.
[[nodiscard]] double distanceToSegment(platform::Point p, platform::Point a, platform::Point b);

}  // namespace level_runner
