#pragma once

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

// A run through the game's own engine: a hidden native stage of the stage
// size with the engine on it, both atlases and the element view layer on a
// black root. Each step is one engine frame, whose "enterFrame" runs the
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
// Make it before runLevel (it starts the platform and waits for the GPU
// context). It may play several runs in turn on its stage (starting the
// engine and building the atlases is most of a short run's time): each
// begin() drops the last run's layers and starts its frames, gestures and
// planner afresh. InputError when the engine cannot start, OutputError when
// the picture cannot be written.
class LevelView : public RunView {
public:
    LevelView(int width, int height, std::string pngPath, TouchRun* touches = nullptr);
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

private:
    struct Parts;
    std::unique_ptr<Parts> mParts;
    std::string mPngPath;
};

// The adjustable values of every element of the level as `options` builds
// it (the scrambling, the solution), without stepping the world.
[[nodiscard]] std::vector<ElementTarget> readTargets(const RunOptions& options);

}  // namespace level_runner
