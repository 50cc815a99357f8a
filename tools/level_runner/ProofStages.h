#pragma once

#include <string>
#include <vector>

namespace level_runner {

// A stage the level proof plays and lays out a level on, in pixels, and the
// first of the seeds its scrambled starts take there. Each stage has seeds
// of its own: the lock circles and size limits follow the design area, so
// one seed scrambles a level to nearly the same layout on every stage, and
// other seeds try other layouts. `--scramble --seed S --stage WxH` replays
// any start the proof reports.
struct ProofStage {
    unsigned width = 0;
    unsigned height = 0;
    int firstSeed = 1;

    [[nodiscard]] std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The 4:3 design stage first (seeds from 1, as the proof always used), then
// a 16:9 phone and desktop, a 21:9 desktop, a 3:4 tablet held upright and a
// 9:16 phone held upright.
inline const std::vector<ProofStage> PROOF_STAGES = {
    {1024, 768, 1},      {1136, 640, 10001}, {1920, 1080, 20001},
    {2560, 1080, 30001}, {768, 1024, 40001}, {600, 1024, 50001},
};

}  // namespace level_runner
