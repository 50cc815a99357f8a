#pragma once

#include "ProofStages.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace level_runner {

// What the proof of a level asks.
struct ProofOptions {
    std::string levelPath;
    int seeds = 5;            // seeds 1..seeds for the solution runs
    int winSteps = 3600;      // the solution must win within this many steps (60 s of play)
    // The start must not win within this many steps: 20 s of play by
    // default; 3600 (60 s) is as long as a player watches a level untouched.
    int startSteps = 1200;
    // The stages the level is played and laid out on; the first is the
    // design stage (the command line proves on all of PROOF_STAGES).
    std::vector<ProofStage> stages = {PROOF_STAGES.front()};
    // Scrambled starts on the first stage, from its first seed (0: as many
    // as `seeds`), and on each further stage (0: as many as on the first).
    int startSeeds = 0;
    int shapeSeeds = 0;
    // The steps of a start on each further stage (0: startSteps). A start
    // that wins by itself does so within seconds of play; the full minute
    // looks for the rare flash of a countdown.
    int shapeStartSteps = 0;
    // A start whose receivers are all ready for a single step fails too: the
    // in-game bar would start its win countdown (and show its clock) by itself.
    bool countdownFails = false;
    // Worker processes for the runs of one kind (see WorkerPool.h).
    int jobs = 1;
    // Every adjustable value of the solution must win when off by a finger's
    // error (see LevelRobust.h), for windowSeeds seeds.
    bool requireWindows = false;
    int windowSeeds = 2;
    // The seeds the windows and the combined patterns take on the further
    // stages (0: as on the first).
    int shapeWindowSeeds = 0;
    // Every pattern of all adjustable values off at once by half the least
    // window (see measureCombined) must win, for combinedSeeds seeds (0: as
    // many as windowSeeds); above combinedCap patterns a fixed sample.
    bool combinedWindows = false;
    int combinedSeeds = 0;
    int combinedCap = 64;
    // Non-empty: the level must not nearly copy a document in this folder;
    // with wideCopies, also not turned, mirrored or shifted (see wideCopy).
    std::string against;
    bool wideCopies = false;
    // No emitter or handle under the in-game bar's buttons or off the screen,
    // on every stage, in the solution and in the starts of the start seeds
    // (see ScreenCheck.h).
    bool screen = false;
    // The start of each stage's first seed played to the solution through
    // the handles (see TouchProof.h); it draws through the game's views.
    bool byTouch = false;
    // Non-empty: the view check. The level with its solution (the sidecar,
    // if any) is drawn through the game's views on the VIEW_CHECK_STAGE for
    // VIEW_CHECK_STEPS steps, as a player would see it, and the last frame
    // written to this PNG file; an element class without a view of its own
    // fails the proof, a run that cannot be drawn too. Won or not does not
    // matter here (the solution runs judge that).
    std::string viewCheckPath;
};

// The view check's small stage (pixels) and its steps (a few seconds of play).
inline const ProofStage VIEW_CHECK_STAGE = {320, 240, 1};
constexpr int VIEW_CHECK_STEPS = 200;

// Proves one level document, as CI does for every level, on every stage:
//   1. the document passes checkDocument;
//   2. with its solution it is won for every seed: the document values for a
//      scrambled level, the sidecar solutions/levelN.json next to the
//      document for a fixed one (required there); a scrambled level may have
//      a sidecar too, for the values the scrambling leaves as written (the
//      back-side buttons), applied over the document values;
//   3. its start (scrambled for every seed, or as written on a fixed level)
//      is not won within startSteps, and when asked its countdown never
//      starts; level 0, the introduction the player only watches, is exempt;
//   4. no run keeps more than PHOTON_BUDGET photons alive at once (on a
//      stage wider than 4:3, that much more as the stage is wider than the
//      design area);
//   5. when asked: every adjustable value wins within a finger's error of
//      the solution, also all of them a little off at once; the layout
//      copies no other level's; emitters and handles stay clear of the bar
//      and on the screen; the solution is reached through the handles; the
//      level is drawn with a view for every element (the view check).
// With more than one stage, each line about one stage begins with its name.
// The runs through the engine (the touch checks of every stage, the view
// check) share one engine, started once the worker processes of all the
// seed runs are done (see WorkerPool.h); the lines keep the stages' order.
// Prints one line per finding and per run to `out`; true when everything
// holds. InputError when the document cannot be read or built at all (the
// lines found until then are printed first), OutputError when the view
// check's picture cannot be written.
[[nodiscard]] bool proveLevel(const ProofOptions& options, std::ostream& out);

}  // namespace level_runner
