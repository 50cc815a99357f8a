/*
 * Drives a stage through its main loop and checks what a step does: it takes the queued SDL
 * events, fires the timers that are due and then dispatches "enterFrame", until the application
 * quits or the display is lost. The tests queue input through EventInjector, call step and compare
 * what their listeners recorded. Time in the harness advances by a sixtieth of a second per frame,
 * so the expected times are exact. The stage and the application object are shared state, and a
 * second stage cannot be made while one exists.
 */
#include "platform/NativeStage.h"

#include "platform/Clock.h"
#include "platform/DisplayLoss.h"
#include "platform/EventInjector.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"
#include "platform/NativeKeyboardEvent.h"
#include "platform/PlatformError.h"
#include "platform/TimerQueue.h"
#include "platform/UncaughtErrors.h"
#include "platform/gpu/Stage3D.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::EventInjector;
using platform::NativeApplication;
using platform::NativeEvent;
using platform::NativeStage;

TEST(NativeStage, RunsFramesHeadlessAndFiresEnterFrameOncePerFrame) {
    test_support::PlatformHarness harness;
    NativeStage& stage = harness.stage();
    EXPECT_NE(stage.window(), nullptr);
    EXPECT_EQ(stage.stageWidth(), 1024);
    EXPECT_EQ(stage.stageHeight(), 768);
    EXPECT_EQ(stage.frameRate(), 60);
    std::vector<int> times;
    stage.addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) { times.push_back(platform::getTimer()); });
    ASSERT_TRUE(harness.step(120));
    ASSERT_EQ(times.size(), 120U);
    // Frame n is stamped with n * 1000 / 60, rounded down: 16 for frame 1, 1000 for frame 60 and
    // 2000 for frame 120. Adding a rounded 16 for each frame would give only 960 at frame 60.
    EXPECT_EQ(times.front(), 16);
    EXPECT_EQ(times[59], 1000);
    EXPECT_EQ(times.back(), 2000);
    EXPECT_EQ(stage.frameCount(), 120U);
}

TEST(NativeStage, TimersFireBeforeTheFramesEnterFrame) {
    test_support::PlatformHarness harness;
    std::vector<std::string> order;
    harness.stage().addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) {
        order.push_back("frame@" + std::to_string(platform::getTimer()));
    });
    // Due at 30, between the frames at 16 and 33, so it fires in the second step. It reads that
    // frame's time, 33, and not the time it was due.
    platform::setTimeout([&] { order.push_back("timer@" + std::to_string(platform::getTimer())); }, 30);
    harness.step(2);
    EXPECT_EQ(order, (std::vector<std::string>{"frame@16", "timer@33", "frame@33"}));
}

TEST(NativeStage, ThrowingFrameHandlerIsLoggedAndTheLoopGoesOn) {
    test_support::PlatformHarness harness;
    test_support::LogCapture log;
    int later = 0;
    // At priority 1 this handler throws before the counting one runs. Three logged errors and
    // three counts show that a throw ends neither the dispatch nor the loop, and that the handler
    // stays registered.
    harness.stage().addEventListener(NativeEvent::ENTER_FRAME,
                                     [](NativeEvent&) { throw std::runtime_error("frame handler failed"); }, 1);
    harness.stage().addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) { ++later; });
    EXPECT_TRUE(harness.step(3));
    EXPECT_EQ(later, 3);
    EXPECT_EQ(log.count("frame handler failed"), 3U);
}

TEST(NativeStage, QuitEventDispatchesExitingOnceAndEndsTheLoop) {
    test_support::PlatformHarness harness;
    int exiting = 0;
    int frames = 0;
    bool timerRan = false;
    NativeApplication::nativeApplication().addEventListener(NativeEvent::EXITING, [&](NativeEvent&) { ++exiting; });
    harness.stage().addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) { ++frames; });
    harness.step(2);
    // Due by the next frame, so it would run if the step that takes the quit event still went on
    // to its timers.
    platform::setTimeout([&] { timerRan = true; }, 1);
    EventInjector::pushQuit();
    EXPECT_FALSE(harness.stage().step());
    // A stage that has ended stays ended: a further step returns false and must not dispatch
    // EXITING again.
    EXPECT_FALSE(harness.stage().step());
    EXPECT_EQ(harness.stage().run(), 0);  // returns at once
    EXPECT_EQ(exiting, 1);
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(timerRan);
}

TEST(NativeStage, RunEndsWhenTheApplicationExits) {
    test_support::PlatformHarness harness;
    int frames = 0;
    harness.stage().addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) {
        if (++frames == 5) NativeApplication::nativeApplication().exit();
    });
    // An ordinary exit gives 0. The request comes from inside the fifth frame, and no sixth one
    // follows.
    EXPECT_EQ(harness.stage().run(), 0);
    EXPECT_EQ(frames, 5);
}

TEST(NativeStage, ALostDisplayOrWindowEndsTheLoopAsQuittingDoes) {
    using platform::DisplayLoss;
    const DisplayLoss windowGone =
        DisplayLoss::requestFailed({7, DisplayLoss::BAD_WINDOW, 4, 0, "BadWindow"}, 7, 0);
    const DisplayLoss broken = DisplayLoss::connectionBroken(":9");
    struct Case {
        const char* name;
        // Only a reference, so the two losses above have to outlive the table.
        const DisplayLoss& loss;
        int lostInFrame;  // 0: between frames
        int frames;       // "enterFrame" dispatched in all
    };
    // In the first row one frame runs and the loss comes before the next step, which draws
    // nothing: 1 frame. In the second row the loss is reported from within frame 2, which has
    // already been counted: 2 frames.
    const Case cases[] = {
        {"window destroyed between frames", windowGone, 0, 1},
        {"connection broken while a frame is drawn", broken, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new stage, as one that lost its display does not run again. The former
        // harness is destroyed at the end of its turn, before the next one makes a stage.
        test_support::PlatformHarness harness;
        NativeStage& stage = harness.stage();
        int exiting = 0;
        int frames = 0;
        bool timerRan = false;
        NativeApplication::nativeApplication().addEventListener(NativeEvent::EXITING, [&](NativeEvent&) { ++exiting; });
        stage.addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) {
            if (++frames == c.lostInFrame) stage.displayLost(c.loss);
        });
        EXPECT_TRUE(stage.step());
        if (c.lostInFrame == 0) stage.displayLost(c.loss);
        // Due by the next step. After a loss between frames that step ends before its timers; when
        // the loss comes during the second frame, the timer has fired already, because timers run
        // ahead of "enterFrame".
        platform::setTimeout([&] { timerRan = true; }, 1);
        EXPECT_FALSE(stage.step());
        EXPECT_EQ(exiting, 1);
        // The first loss is the one reported.
        stage.displayLost(DisplayLoss::connectionBroken(":10"));
        EXPECT_FALSE(stage.step());
        // A loss has an exit code of its own, so the caller of run can tell it from an ordinary
        // exit.
        EXPECT_EQ(stage.run(), DisplayLoss::EXIT_CODE);
        EXPECT_EQ(exiting, 1);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(timerRan, c.lostInFrame != 0);
        EXPECT_EQ(stage.displayLoss().message(), c.loss.message());
    }
    SCOPED_TRACE("nothing lost");
    test_support::PlatformHarness harness;
    // A default DisplayLoss means that nothing was lost and converts to false, so reporting it
    // must leave the loop running.
    harness.stage().displayLost(DisplayLoss());
    EXPECT_TRUE(harness.stage().step());
    EXPECT_FALSE(static_cast<bool>(harness.stage().displayLoss()));
}

TEST(NativeStage, KeysBecomeKeyboardEvents) {
    test_support::PlatformHarness harness;
    struct Seen { std::string type; std::uint32_t charCode, keyCode, location; bool ctrl, alt, shift; };
    std::vector<Seen> seen;
    const auto record = [&](NativeEvent& event) {
        // The cast relies on this lambda being registered for KEY_DOWN and KEY_UP alone, whose
        // events are keyboard events.
        const auto& key = static_cast<platform::NativeKeyboardEvent&>(event);
        seen.push_back({key.type(), key.charCode(), key.keyCode(), key.keyLocation(), key.ctrlKey(), key.altKey(),
                        key.shiftKey()});
    };
    harness.stage().addEventListener(NativeEvent::KEY_DOWN, record);
    harness.stage().addEventListener(NativeEvent::KEY_UP, record);

    struct Case { bool down; const char* name; bool shift, ctrl, alt; Seen expected; };
    // The three numbers are char code, key code and location. Location is 1 for a left-hand
    // modifier, 2 for a right-hand one, 3 for the keypad and 0 otherwise. Shift turns the char
    // code of A from 97 into 65 while the key code stays 65; arrows, F1 and modifiers have char
    // code 0. The modifier flags come from the push and not from the key, so releasing Left Shift
    // without the flag reports no shift.
    const Case cases[] = {
        {true, "A", false, false, false, {"keyDown", 'a', 65, 0, false, false, false}},
        {true, "A", true, false, false, {"keyDown", 'A', 65, 0, false, false, true}},
        {false, "Left Shift", false, false, false, {"keyUp", 0, 16, 1, false, false, false}},
        {true, "Right Ctrl", false, true, false, {"keyDown", 0, 17, 2, true, false, false}},
        {true, "Return", false, false, true, {"keyDown", 13, 13, 0, false, true, false}},
        {true, "Escape", false, false, false, {"keyDown", 27, 27, 0, false, false, false}},
        {true, "Keypad 5", false, false, false, {"keyDown", '5', 101, 3, false, false, false}},
        {true, "Left", false, false, false, {"keyDown", 0, 37, 0, false, false, false}},
        {true, "F1", false, false, false, {"keyDown", 0, 112, 0, false, false, false}},
        {true, "7", false, false, false, {"keyDown", '7', 55, 0, false, false, false}},
        {true, "Left GUI", false, false, false, {"keyDown", 0, 15, 1, false, false, false}},
    };
    // All the keys are queued first and taken in a single step, so the entries must come out in
    // the order of the table.
    for (const Case& c : cases) EventInjector::pushKey(c.down, c.name, c.shift, c.ctrl, c.alt);
    harness.step();
    // Has to stop the test on a mismatch, since the loop below uses the same index for both
    // arrays.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Seen& e = cases[i].expected;
        EXPECT_EQ(seen[i].type, e.type);
        EXPECT_EQ(seen[i].charCode, e.charCode);
        EXPECT_EQ(seen[i].keyCode, e.keyCode);
        EXPECT_EQ(seen[i].location, e.location);
        EXPECT_EQ(seen[i].ctrl, e.ctrl);
        EXPECT_EQ(seen[i].alt, e.alt);
        EXPECT_EQ(seen[i].shift, e.shift);
    }
    // An unknown key name is refused by the push itself, without waiting for a step.
    EXPECT_THROW(EventInjector::pushKey(true, "No Such Key"), platform::PlatformError);
}

TEST(NativeStage, FocusAndMinimisingBecomeActivateAndDeactivateOnStageAndApplication) {
    test_support::PlatformHarness harness;
    std::vector<std::string> stageEvents;
    std::vector<std::string> appEvents;
    for (const char* type : {NativeEvent::ACTIVATE, NativeEvent::DEACTIVATE}) {
        harness.stage().addEventListener(type, [&](NativeEvent& e) { stageEvents.push_back(e.type()); });
        NativeApplication::nativeApplication().addEventListener(type,
                                                                [&](NativeEvent& e) { appEvents.push_back(e.type()); });
    }
    using Change = EventInjector::WindowChange;
    // The stage counts as active while it has the focus and is not minimised. Losing the focus
    // deactivates it, and minimising it then changes nothing. Regaining the focus is not enough
    // until Restored activates it. The last two changes deactivate and activate it again, so seven
    // changes give four events.
    for (Change change : {Change::FocusGained,  // already active: nothing
                          Change::FocusLost, Change::Minimized, Change::FocusGained,  // still minimised
                          Change::Restored, Change::Minimized, Change::Restored}) {
        EventInjector::pushWindowChange(change);
    }
    harness.step();
    const std::vector<std::string> expected = {"deactivate", "activate", "deactivate", "activate"};
    EXPECT_EQ(stageEvents, expected);
    EXPECT_EQ(appEvents, expected);
    EXPECT_TRUE(harness.stage().active());
}

TEST(NativeStage, ResizeUpdatesTheStageSize) {
    test_support::PlatformHarness harness;
    std::vector<std::pair<int, int>> sizes;
    harness.stage().addEventListener(NativeEvent::RESIZE, [&](NativeEvent&) {
        // Reading the size from the stage inside the listener shows that it is updated before the
        // event goes out.
        sizes.emplace_back(harness.stage().stageWidth(), harness.stage().stageHeight());
    });
    // The window really changes at each push, so each is stepped on its own.
    EventInjector::pushResize(1136, 640);
    harness.step();
    EventInjector::pushResize(1136, 640);  // no change: no event
    harness.step();
    EventInjector::pushResize(800, 600);
    harness.step();
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1136, 640}, {800, 600}}));
}

TEST(NativeStage, SizeEventsTakeTheWindowsDrawableNotTheEventsNumbers) {
    test_support::PlatformHarness harness;
    NativeStage& stage = harness.stage();
    int resizes = 0;
    stage.addEventListener(NativeEvent::RESIZE, [&](NativeEvent&) { ++resizes; });
    // SDL's record can run ahead of the window (a full-screen request that no
    // window manager applied): its events then carry sizes the window is not.
    for (const Uint8 kind : {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_RESIZED}) {
        // Built by hand because pushResize really resizes the window. Here the window keeps its
        // 1024 by 768 while the event claims 1280 by 800.
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(stage.window());
        event.window.event = kind;
        event.window.data1 = 1280;
        event.window.data2 = 800;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    harness.step();
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(stage.stageWidth(), 1024);
    EXPECT_EQ(stage.stageHeight(), 768);

    // This time the drawable does change, so one RESIZE must follow and the stage must match what
    // SDL reports for the window.
    EventInjector::pushResize(800, 600);
    harness.step();
    EXPECT_EQ(resizes, 1);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(stage.window(), &width, &height);
    EXPECT_EQ(stage.stageWidth(), width);
    EXPECT_EQ(stage.stageHeight(), height);
    EXPECT_EQ(width, 800);
}

TEST(NativeStage, ResizeTakesTheSizeAtOnceWithoutAFrame) {
    test_support::PlatformHarness harness;
    NativeStage& stage = harness.stage();
    std::vector<std::pair<int, int>> sizes;
    int frames = 0;
    stage.addEventListener(NativeEvent::RESIZE,
                           [&](NativeEvent&) { sizes.emplace_back(stage.stageWidth(), stage.stageHeight()); });
    stage.addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) { ++frames; });
    const std::uint64_t framesBefore = stage.frameCount();
    // Changes the window and dispatches RESIZE before it returns, so the listener has run although
    // no step was made.
    stage.resize(320, 240);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{320, 240}}));
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(stage.frameCount(), framesBefore);
    // The window system's own size-change event finds the size taken already.
    harness.step();
    // Asking for the size the stage already has adds no RESIZE either.
    stage.resize(320, 240);
    EXPECT_EQ(sizes.size(), 1U);
    stage.resize(1136, 640);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{320, 240}, {1136, 640}}));
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(stage.window(), &width, &height);
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);

    // Zero, a negative side and a side of 16385 are refused. The refusal must come before anything
    // is changed: the stage keeps 1136 by 640 and no RESIZE is dispatched.
    const std::pair<int, int> refused[] = {{0, 240}, {320, 0}, {-5, 240}, {16385, 240}, {320, 16385}};
    for (const auto& [w, h] : refused) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_THROW(stage.resize(w, h), std::invalid_argument);
        EXPECT_EQ(stage.stageWidth(), 1136);
        EXPECT_EQ(stage.stageHeight(), 640);
    }
    EXPECT_EQ(sizes.size(), 2U);
}

TEST(NativeStage, FullScreenStageTakesTheDisplaysSize) {
    // The harness makes no stage here, because the full-screen one below could not be constructed
    // beside it.
    test_support::PlatformHarness harness({.withStage = false});
    NativeStage::Options options;
    options.width = 640;
    options.height = 480;
    options.fullscreen = true;
    options.hidden = true;
    NativeStage stage(options);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(stage.window()), &bounds), 0);
    // On a display 640 wide the checks below could not tell the display's size from the requested
    // one, so the test stops here.
    ASSERT_NE(bounds.w, 640);
    EXPECT_EQ(stage.stageWidth(), bounds.w);
    EXPECT_EQ(stage.stageHeight(), bounds.h);
    // The measurement's own GL context is gone; the GPU layer makes its one as usual.
    platform::Stage3D& gpu = stage.stage3D();
    gpu.requestContext3D();
    ASSERT_TRUE(stage.step());
    EXPECT_NE(gpu.context3D(), nullptr);
}

TEST(NativeStage, RawEventsReachRegisteredHandlersAndOverlaysRunBeforePresent) {
    test_support::PlatformHarness harness;
    int raw = 0;
    auto handler = harness.stage().addSdlEventHandler([&](const SDL_Event&) { ++raw; });
    EventInjector::pushResize(640, 480);
    EventInjector::pushKey(true, "B");
    harness.step();
    // The resize and the key press each reach the handler as one SDL event.
    EXPECT_EQ(raw, 2);
    harness.stage().removeSdlEventHandler(handler);
    EventInjector::pushKey(true, "B");
    harness.step();
    EXPECT_EQ(raw, 2);

    std::vector<std::string> drawn;
    auto overlay = harness.stage().addBeforePresent([&] { drawn.push_back("overlay"); });
    harness.stage().addBeforePresent([&] { drawn.push_back("stats"); });
    // Called directly, without a frame. The callbacks run in the order they were added, and once
    // the overlay is removed only "stats" is drawn.
    harness.stage().runBeforePresent();
    harness.stage().removeBeforePresent(overlay);
    harness.stage().runBeforePresent();
    EXPECT_EQ(drawn, (std::vector<std::string>{"overlay", "stats", "stats"}));
}

TEST(NativeStage, OnlyOneStageAtATime) {
    test_support::PlatformHarness harness;
    EXPECT_EQ(NativeStage::current(), &harness.stage());
    NativeStage::Options options;
    options.hidden = true;
    // The constructor is what has to throw, so the declaration stands inside the macro. It does so
    // only while the harness still holds its stage.
    EXPECT_THROW(NativeStage second(options), platform::PlatformError);
}

}  // namespace
