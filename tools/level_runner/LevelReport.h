#pragma once

#include "ProofStages.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace level_runner {

struct ReportOptions {
    std::string levelsDir;   // the folder of levelN.json documents
    // The stages measured; the first is the design stage.
    std::vector<ProofStage> stages = PROOF_STAGES;
    int startSeeds = 100;    // scrambled starts per level on the first stage
    int shapeSeeds = 0;      // and on each other stage (0: as on the first)
    int startSteps = 3600;   // steps per start
    int windowSeeds = 8;     // seeds every window and every combined pattern must win on
    int shapeWindowSeeds = 0;  // the same on the other stages (0: as on the first)
    int jobs = 1;            // worker processes (see WorkerPool.h)
    bool windows = true;     // measure the windows and the combined patterns (the slow part after the starts)
};

// The figures of the level set, per pack, per stage and for
// all levels, with the levels that fail each check listed by name (the
// pack figures join the stages: a level counts where it fails on any):
//   - starts that win by themselves, and starts whose countdown starts by
//     itself (startSeeds seeds of startSteps steps each);
//   - elements and locks per level (mean locks per pack), the levels whose
//     every lock is a tap setting, the thin levels (at most four possible
//     states: only tap settings, the product of their value counts), and
//     the levels with at most three elements;
//   - the narrowest angle, position and size window per pack on windowSeeds
//     seeds, the windows under a finger's error (WindowMinimum), and the
//     levels that lose with all values off by half the least window at once;
//   - the pairs of levels whose layouts are copies: in place, and by the
//     wider check (turns and shifts up to 50 px; also at 80 px);
//   - the levels whose emitters or handles lie under the bar's buttons or
//     off the screen on some stage.
// Prints its progress, a line per level, to `progress`. InputError for an
// unreadable folder or document.
void writeReport(const ReportOptions& options, std::ostream& out, std::ostream& progress);

}  // namespace level_runner
