#pragma once

#include "platform/NativeListener.h"

#include <memory>

namespace engine {
class Engine;
}

namespace game {
class Cookies;
class LevelMan;
class Space;
}  // namespace game

namespace platform {
class NativeStage;
}

// The program's entry object: one per run, made on the native stage when the
// program starts. It configures the stage (no scaling, top-left, fingers as
// touch points), reads the build stamp into the log, chooses the language
// from the device's, and starts the rest on two fixed delays: the music after
// MUSIC_DELAY_MS, the engine (EngineRoot::init) after ENGINE_DELAY_MS. From
// then on "deactivate" (the window losing focus or minimised) stops the
// engine with rendering suspended and "activate" starts it again.
//
// It owns the game's model for the run: the save record (loaded at once, so
// the music switch is known at 1000 ms; saved when the program exits), the
// level manager and the photon world (sized by the engine root), and the
// engine once started: all are released by its destructor, engine first.
class Main {
public:
    static constexpr double MUSIC_DELAY_MS = 1000;
    static constexpr double ENGINE_DELAY_MS = 2000;

    explicit Main(platform::NativeStage& stage);
    // Cancels the pending delays, shuts the engine down and releases it, then
    // the model.
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // Whether the engine has been started (2000 ms on).
    [[nodiscard]] bool engineStarted() const { return mEngineStarted; }

private:
    void init();
    void onActivate();
    void deactivate();

    platform::NativeStage& mStage;
    std::shared_ptr<engine::Engine> mEngine;  // from init(); EngineRoot::ENGINE points at it
    std::unique_ptr<game::Cookies> mCookies;
    std::unique_ptr<game::LevelMan> mLevels;
    std::unique_ptr<game::Space> mSpace;
    unsigned mMusicTimer = 0;
    unsigned mInitTimer = 0;
    bool mEngineStarted = false;
    platform::NativeListenerPtr mDeactivateListener;
    platform::NativeListenerPtr mActivateListener;
};
