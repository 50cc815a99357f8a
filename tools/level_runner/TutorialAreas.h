#pragma once

#include "LevelRun.h"
#include "ProofStages.h"

#include "platform/geom/Point.h"

#include <array>
#include <string>
#include <vector>

namespace level_runner {

// What the first pack's tutorial covers while a level's help is shown, and
// the check that keeps the levels' elements, handles and beams out from under
// it. The areas come from the tutorial's own numbers (game::TutorialLayout):
// the speaking guide at rest (the picture's rectangle; the professor's hand
// as its own, turned rectangle) and the raised speech box. Level 0's
// dialogue shows both guides in turn, the box on both sides at two heights,
// and PROCEED and SKIP TUTORIAL in the strip below the box.
struct TutorialArea {
    std::string name;                        // "the speech box", "the professor", ...
    std::array<platform::Point, 4> corners;  // a convex quad, in order around it, stage points
    // The professor's pointing arm: a beam of the start along it would read
    // as the light's path. Elsewhere a beam of the start may pass behind a
    // guide on its way off the stage (the lesson shows where the light goes
    // wrong); the solution's beams keep clear of every area.
    bool pointing = false;
};

// The areas on a level of the first pack (absolute id 0 to 17) on a stage of
// that size; none for any other level.
[[nodiscard]] std::vector<TutorialArea> tutorialAreas(int level, double width, double height);

// The disc at `centre` of `radius` reaches into the area.
[[nodiscard]] bool reaches(const TutorialArea& area, platform::Point centre, double radius);

// The check of a level of the first pack (from its file name, levelN.json):
// the document as written (the start of a fixed level, and of the others but
// for their locked values) and its solution (`level.solutionPath`, else the
// sidecar, over the document) are played through the game's views and
// handles on each of the level proof's stages (PROOF_STAGES, landscape and
// upright), and every element and handle of either, every beam of the
// solution and every beam of the start under the pointing arm, that lies
// under an area is named: a player reads the help while the start shows,
// and plays on under it. A straight element counts as wide as its view
// draws it (game::BarWidth). The runs of all stages share one engine
// (LevelEngine). Empty for other levels. InputError as runLevel.
[[nodiscard]] std::vector<std::string> findUnderTutorial(const RunOptions& level);

}  // namespace level_runner
