#pragma once

#include "LevelEngine.h"
#include "LevelRun.h"

#include "platform/TouchScript.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace level_runner {

// What a touch run does besides playing the level.
struct TouchRun {
    // Fed through the platform's input path, each before its frame (frame 0
    // is the run's first step).
    platform::TouchScript touches;
    // Non-null: plans the gestures that take the level to these values (the
    // element values of the solved level, in element order) while the run
    // plays them, and records them into `touches`.
    const std::vector<struct ElementTarget>* targets = nullptr;
};

// The adjustable values of one element of a solved level.
struct ElementTarget {
    double x = 0;  // pixels
    double y = 0;
    double angle = 0;  // radians; straight elements only
    double radius = 0;  // pixels
    std::string parameterProperty;  // what the parameter handle drives; empty: none
    double parameter = 0;           // its value
};

// A run through the game's own engine (LevelEngine): both atlases and the
// element view layer on a black root, on the engine's stage as it is when
// the run begins. Each step is one engine frame, whose "enterFrame" runs the
// game step (views, one world step, the photon renderer's second update).
//
// With a picture path, the photon renderer draws too and end() renders the
// last frame once more, reads it back from the GPU and writes it as a PNG of
// the stage size. With a touch run, the handle layer sits above the views
// (shown and focused, as the level select launches a level), fingers go in
// through the platform's input, and the game step starts with the handles;
// without a picture nothing is drawn then (the frame is the touch step, the
// game step and the juggler).
//
// A view plays several runs in turn: each begin() drops the last run's
// layers and starts its frames, gestures and planner afresh. Several views
// may take turns on one engine (the level proof plays all its stages and
// its picture on one); a view drops its layers when it goes. A view with a
// picture draws on the engine's stage as it is when the view is made (see
// LevelEngine::prepareToDraw). Make it before runLevel. InputError when the
// engine cannot start or the stage changed under a view with a picture,
// OutputError when the picture cannot be written.
class LevelView : public RunView {
public:
    // On an engine of its own, started on a stage of width × height.
    LevelView(int width, int height, std::string pngPath, TouchRun* touches = nullptr);
    // On `engine`, which outlives the view; a touch run needs an engine
    // started for touches (std::invalid_argument otherwise).
    LevelView(LevelEngine& engine, std::string pngPath, TouchRun* touches = nullptr);
    ~LevelView() override;
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    void begin(game::Space& space) override;
    void step(game::Space& space) override;
    void end(game::Space& space) override;
    // A planning run is finished when every gesture has been played.
    [[nodiscard]] bool finished() const override;

    // Problems the gesture planner met (a handle it could not reach).
    [[nodiscard]] const std::vector<std::string>& planProblems() const;
    // The element classes of the last run that have no view of their own
    // (they are left undrawn), each once.
    [[nodiscard]] const std::vector<std::string>& undrawnClasses() const;

private:
    struct Parts;
    std::unique_ptr<Parts> mParts;
    std::string mPngPath;
};

// The adjustable values of every element of the level as `options` builds
// it (the scrambling, the solution), without stepping the world.
[[nodiscard]] std::vector<ElementTarget> readTargets(const RunOptions& options);

}  // namespace level_runner
