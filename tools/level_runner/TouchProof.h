#pragma once

#include "LevelRun.h"
#include "ProofStages.h"

#include "platform/TouchScript.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace level_runner {

class LevelEngine;

// The touches that take the level `start` builds (usually scrambled) to the
// level `solved` builds (the document values, or a solution over them):
// drags of the move, rotate and scale handles from where the handles sit and
// taps on the parameter handles, planned from the element geometry and the
// handle rules while they are played through the engine. Problems (a value
// no handle reaches, a covered handle) are appended to `problems`.
[[nodiscard]] platform::TouchScript planSolutionTouches(const RunOptions& start, const RunOptions& solved,
                                                        std::vector<std::string>& problems);

// The touch check of the level proof on one stage: the level scrambled with
// the stage's first seed (as written for a fixed level), its solution
// touches planned, written out as a script, read back and replayed through
// the handles on a fresh run, which must win within `steps`. Both runs play
// on `engine` (started for touches), set to the stage's size first. Prints
// its findings to `out`.
[[nodiscard]] bool proveByTouch(LevelEngine& engine, const std::string& levelPath, const ProofStage& stage, int steps,
                                std::ostream& out);

// The solved level of a document: its own values, with the sidecar solution
// (or `solutionPath`) applied over them.
[[nodiscard]] RunOptions solvedLevel(const RunOptions& level);

}  // namespace level_runner
