#pragma once

#include "platform/DisplayLoss.h"
#include "platform/FramePacer.h"
#include "platform/NativeEventDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace platform {

class Stage3D;
class WindowSystemWatch;

// The native stage: the one window of the program and its frame loop.
//
// The window is made for an OpenGL ES 2.0 context (RGBA8, no depth or
// stencil) but the stage keeps no context (a full-screen window's size is
// measured with one made and dropped at once): the GPU layer creates its own on
// window() and presents with SDL_GL_SwapWindow, calling runBeforePresent()
// first so overlays registered with addBeforePresent() are drawn on top.
//
// One frame (step()):
//   1. SDL events are read: keys become "keyDown"/"keyUp", focus and
//      minimising become "activate"/"deactivate" (also on the application
//      object), a size change the window system reports makes the stage
//      take the window's drawable size ("resize" when it differs), quitting
//      becomes the application's "exiting" and ends the loop; every event is
//      then offered to the registered SDL event handlers (input, later modules).
//   2. Real clock: wait for the next 1/60 s. Virtual clock: the clock moves by
//      exactly one frame, no waiting.
//   3. Due timers fire (TimerQueue), then sound channels that played to their
//      end receive "soundComplete" (Audio).
//   4. "enterFrame" is dispatched.
// The stage size is the window's drawable size in pixels; no scaling,
// top-left. A full-screen request the window system leaves unapplied (X11
// with no window manager) is completed by hand: see StageFit.
//
// A display or window the window system takes away (the X server ends,
// another program destroys the window) ends the loop as quitting does, the
// application's "exiting" included, at the step's next check after the loss
// (before and after the events are read, before and after the timers, after
// "enterFrame"): no later part of the frame runs. run() then returns
// DisplayLoss::EXIT_CODE and displayLoss() says what was lost. On X11 a
// WindowSystemWatch reports the loss in place of Xlib's exit(), from the
// window's creation for a destroyed window, from the end of the constructor
// for a broken connection (before then Xlib ends the process: see
// WindowSystemWatch).
class NativeStage : public NativeEventDispatcher {
public:
    struct Options {
        int width = 1024;    // pixels
        int height = 768;    // pixels
        bool fullscreen = false;
        bool hidden = false;  // no visible window (tests, tools): any video driver serves
        std::string title = "Lumiva";
    };

    // Opens the window (PlatformError when SDL or the window fails, and, for
    // a visible window, when SDL fell back to a video driver that shows none
    // without SDL_VIDEODRIVER asking for it: see VideoDriverCheck). One stage
    // exists at a time.
    explicit NativeStage(const Options& options);
    ~NativeStage() override;
    NativeStage(const NativeStage&) = delete;
    NativeStage& operator=(const NativeStage&) = delete;

    // The stage alive now, or null.
    [[nodiscard]] static NativeStage* current();

    [[nodiscard]] SDL_Window* window() const { return mWindow; }
    [[nodiscard]] int stageWidth() const { return mStageWidth; }
    [[nodiscard]] int stageHeight() const { return mStageHeight; }
    [[nodiscard]] int frameRate() const;
    [[nodiscard]] bool active() const { return mActive; }

    // Scale mode and alignment of the stage: kept and reported; this stage never
    // scales and always aligns top-left, which is what the game asks for.
    [[nodiscard]] const std::string& scaleMode() const { return mScaleMode; }
    void setScaleMode(std::string mode) { mScaleMode = std::move(mode); }
    [[nodiscard]] const std::string& align() const { return mAlign; }
    void setAlign(std::string align) { mAlign = std::move(align); }
    // Background colour 0xRRGGBB; the engine's stage takes it over.
    [[nodiscard]] std::uint32_t color() const { return mColor; }
    void setColor(std::uint32_t color) { mColor = color & 0xFFFFFF; }

    // Asks the window for width × height pixels and takes its drawable size
    // at once, as a step takes a size the window system reports ("resize"
    // when it differs), without stepping a frame: tools that play runs on
    // several stage sizes in turn resize between them. The window system's
    // own size-change events, read at the next step, find nothing more to
    // change. std::invalid_argument for a side outside 1..StageSize::MAX_SIDE.
    void resize(int width, int height);

    // One frame (see above). Returns false once the program is exiting; the
    // frame's timers and "enterFrame" then do not run.
    bool step();
    // Steps until exiting. Returns the process exit code: 0, or
    // DisplayLoss::EXIT_CODE after a lost display or window.
    int run();

    // The window system took the display or the window away: the next check
    // of a step ends the run (see above). The first loss is kept; a loss with
    // Cause::NoLoss is ignored. Called by the watch from inside Xlib, so it only
    // records.
    void displayLost(DisplayLoss loss);
    // The loss that ended the run, or one with Cause::NoLoss.
    [[nodiscard]] const DisplayLoss& displayLoss() const { return mDisplayLoss; }
    // The stage's GPU layers (index 0..3), made on first use; they go with
    // the stage. The engine draws with the first one unless told otherwise.
    [[nodiscard]] Stage3D& stage3D(int index = 0);

    // Number of frames stepped so far.
    [[nodiscard]] std::uint64_t frameCount() const { return mFrameCount; }

    // Raw SDL events for later modules (touch, mouse, text input). Handlers run
    // in registration order for every event, after the stage's own handling.
    using SdlEventHandler = std::function<void(const SDL_Event&)>;
    using SdlEventHandlerPtr = std::shared_ptr<SdlEventHandler>;
    SdlEventHandlerPtr addSdlEventHandler(SdlEventHandler handler);
    void removeSdlEventHandler(const SdlEventHandlerPtr& handler);

    // Drawing right before the frame is presented (the native overlay).
    using BeforePresent = std::function<void()>;
    using BeforePresentPtr = std::shared_ptr<BeforePresent>;
    BeforePresentPtr addBeforePresent(BeforePresent callback);
    void removeBeforePresent(const BeforePresentPtr& callback);
    // Called by the GPU layer just before it presents a frame.
    void runBeforePresent();

private:
    // Takes the real size after creation; covers the display when a full-screen
    // request was not applied.
    void fitWindow(const Options& options);
    void takeDrawableSize();
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void setActive(bool active);
    // After a loss: "exiting" (once) and true, the step then returns false.
    bool endIfDisplayLost();

    SDL_Window* mWindow = nullptr;
    int mStageWidth;
    int mStageHeight;
    bool mActive = true;
    bool mFocused = true;
    bool mMinimized = false;
    std::string mScaleMode = "noScale";
    std::string mAlign = "TL";
    std::uint32_t mColor = 0x000000;
    std::uint64_t mFrameCount = 0;
    std::vector<SdlEventHandlerPtr> mSdlEventHandlers;
    std::vector<BeforePresentPtr> mBeforePresent;
    std::vector<SdlEventHandlerPtr> mSdlHandlerScratch;    // copies taken while calling handlers
    std::vector<BeforePresentPtr> mBeforePresentScratch;
    FramePacer mPacer;  // real clock only
    std::vector<std::unique_ptr<Stage3D>> mStage3Ds;  // destroyed before the window
    DisplayLoss mDisplayLoss;
    // From the window's creation (before it is shown) until just before
    // SDL's video system quits.
    std::unique_ptr<WindowSystemWatch> mWatch;
};

}  // namespace platform
