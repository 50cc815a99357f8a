#pragma once

#include "engine/events/EventListener.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace platform {
class Input;
class NativeStage;
}  // namespace platform

namespace level_runner {

// The game's engine on a hidden native stage, for the level runner's views:
// the window, the GPU context with its shader programs, and both atlases.
// Starting it is most of a short run's time (about a third of a second of
// CPU on the software GPU), so a process starts it once and lends it to one
// LevelView at a time, run after run, on stages of any size.
//
// For touches (chosen at the start, for the engine's life): every finger is
// a touch of its own, as on a phone, and the platform's input feeds the
// fingers a touch script puts into the window's queue to the stage.
//
// setStage() prepares the runs that follow for a stage of another size as
// an engine started there would be: the native stage is resized at once, its
// "resize" event reaches the engine's stage, whose size and the engine's
// viewport this class then sets (the engine leaves them to its owner), and
// nothing of earlier runs is kept: the touch processor and the input are
// new, the juggler is emptied. The views a run builds lay out for the stage
// they are built on (LevelView::begin).
//
// The GL surface: a window system may keep a window's surface at the size
// the window was made with (the offscreen one that headless runs use does).
// Runs that draw nothing do not touch it. A smaller stage would draw into
// the surface's corner, where the back buffer and the read-back both sit,
// but not quite the same picture: the software GPU interpolates per block
// of the surface, so the blocks' places shift the rounding of a few pixels.
// A picture is therefore drawn on a surface of exactly the stage's size:
// prepareToDraw() starts the engine afresh at the stage's size when the
// window was made at another. Make the engine at the size it will draw on.
// Starting steps the native stage, and so the clock and the due timers,
// until the GPU context is there: never during a run.
//
// InputError when the engine cannot start.
class LevelEngine {
public:
    LevelEngine(int width, int height, bool touches);
    ~LevelEngine();
    LevelEngine(const LevelEngine&) = delete;
    LevelEngine& operator=(const LevelEngine&) = delete;

    // The next runs play on a stage of width × height pixels (see above).
    void setStage(int width, int height);
    // Before runs that draw, never during one: the GL surface becomes the
    // stage's size (see above).
    void prepareToDraw();
    // A picture drawn now is the one an engine started at the stage's size draws.
    [[nodiscard]] bool drawsExactly() const;

    [[nodiscard]] engine::Engine& engine() const { return *mEngine; }
    [[nodiscard]] platform::NativeStage& stage() const { return *mStage; }
    [[nodiscard]] int stageWidth() const;
    [[nodiscard]] int stageHeight() const;
    [[nodiscard]] bool touches() const { return mTouches; }

    // Whether elements of this class have a view of their own. One that has
    // none is drawn as a bare body: the first time, a body is registered as
    // its view (until the engine goes) and a warning naming the view goes to
    // stderr.
    bool hasOwnView(const std::string& elementClass);

private:
    void start(int width, int height);
    void stop();

    bool mTouches;
    std::unique_ptr<platform::NativeStage> mStage;
    std::unique_ptr<platform::Input> mInput;  // touches only
    std::shared_ptr<engine::Engine> mEngine;
    engine::EventListenerPtr mResize;  // the engine stage's "resize": the stage and viewport follow
    int mSurfaceWidth = 0;  // the size the window was made with (pixels)
    int mSurfaceHeight = 0;
    std::vector<std::string> mFilledViews;  // view names registered as bare bodies
};

}  // namespace level_runner
