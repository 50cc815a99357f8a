#pragma once

#include "ProofStages.h"

#include "platform/geom/Point.h"

#include <string>
#include <vector>

namespace level_runner {

struct ScreenOptions {
    std::string levelPath;
    // Scrambled starts per stage besides the solution: the stage's own seeds
    // from its first on.
    int seeds = 20;
    std::vector<ProofStage> stages = PROOF_STAGES;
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
