/*
 * Queues made-up finger, mouse and window events through EventInjector, lets harness.step() run
 * one frame, and compares what InputRecorder heard on the stage with an expected list. Pushes only
 * queue events, so those made before one step() form a single frame's input, and recorder.clear()
 * separates the phases of a test. In the summaries "#n" is the touch id the platform gave, not the
 * finger id that was pushed; engineReports() shows how an engine would see the same events, with 0
 * as the id of whatever arrives through the mouse. The multitouch mode is set through static
 * calls, so tests that depend on it set it first.
 */
#include "platform/Input.h"

#include "platform/EventInjector.h"
#include "platform/Mouse.h"
#include "platform/Multitouch.h"
#include "platform/MultitouchInputMode.h"
#include "platform/NativeEvent.h"
#include "support/InputRecorder.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::EventInjector;
using platform::Multitouch;
using platform::MultitouchInputMode;
using Action = platform::EventInjector::FingerAction;
using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so finger ids, button state and recorded entries
// start afresh every time.
class InputTest : public ::testing::Test {
protected:
    // The body runs after both members are built, so TOUCH_POINT replaces the GESTURE mode found
    // after a harness is created. Without it these tests would see no touch events, only the mouse
    // events of the primary finger.
    InputTest() : recorder(harness.stage()) { Multitouch::setInputMode(MultitouchInputMode::TOUCH_POINT); }

    // Must stay declared before the recorder, whose initializer takes this harness's stage;
    // destruction runs the other way round, so the recorder goes while the stage still exists.
    test_support::PlatformHarness harness;
    test_support::InputRecorder recorder;
};

TEST_F(InputTest, FingerBecomesTouchEventsInStagePixelsBeforeTheFramesEnterFrame) {
    std::vector<std::string> order;
    // Both listeners append to one list, which makes the order across event types visible: input
    // must be handed out before the frame's own event.
    harness.stage().addEventListener(platform::NativeEvent::ENTER_FRAME,
                                     [&](platform::NativeEvent&) { order.push_back("enterFrame"); });
    harness.stage().addEventListener("touchBegin", [&](platform::NativeEvent&) { order.push_back("touchBegin"); });
    EventInjector::pushFinger(Action::Down, 77, 100, 200, 0.5f);
    harness.step();
    // The half pixel is deliberate: the summary rounds to (131,250), while the recorded entry has
    // to keep 130.5 and 250.25.
    EventInjector::pushFinger(Action::Move, 77, 130.5, 250.25);
    harness.step();
    EventInjector::pushFinger(Action::Up, 77, 140, 260);
    harness.step();

    EXPECT_EQ(order, (Lines{"touchBegin", "enterFrame", "enterFrame", "enterFrame"}));
    // A primary finger yields a pair each time, the touch event first and the matching mouse event
    // second.
    EXPECT_EQ(recorder.summary(), (Lines{"touchBegin#2@(100,200)", "mouseDown@(100,200)", "touchMove#2@(131,250)",
                                         "mouseMove@(131,250)", "touchEnd#2@(140,260)", "mouseUp@(140,260)"}));
    const auto& e = recorder.entries();
    ASSERT_EQ(e.size(), 6U);
    // The entries carry the fractions that the summary hides; a small tolerance allows for float
    // rounding on the way.
    EXPECT_NEAR(e[0].y, 200.0, 1e-3);
    EXPECT_NEAR(e[2].x, 130.5, 1e-3);
    EXPECT_NEAR(e[2].y, 250.25, 1e-3);
    EXPECT_TRUE(e[0].primary);
    EXPECT_DOUBLE_EQ(e[0].pressure, 0.5);
    EXPECT_DOUBLE_EQ(e[0].sizeX, 1.0);
    EXPECT_DOUBLE_EQ(e[0].sizeY, 1.0);
    // The button state is the one after the event: set already in mouseDown, still set during the
    // move, cleared in mouseUp.
    EXPECT_TRUE(e[1].buttonDown);
    EXPECT_TRUE(e[3].buttonDown);
    EXPECT_FALSE(e[5].buttonDown);
    // Two entries per frame, so integer division gives the expected frames 0, 0, 1, 1, 2, 2.
    for (std::size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].frame, i / 2) << i;
    EXPECT_EQ(harness.input().fingerCount(), 0U);
}

TEST_F(InputTest, SeveralFingersInOneFrameKeepTheirOrderAndGetSmallFreeIds) {
    // Finger ids may be large, negative or unsorted; the touch ids 2, 3 and 4 follow the order of
    // arrival instead.
    EventInjector::pushFinger(Action::Down, 900, 10, 10);
    EventInjector::pushFinger(Action::Down, -5, 20, 20);
    EventInjector::pushFinger(Action::Down, 31, 30, 30);
    EventInjector::pushFinger(Action::Move, 900, 11, 11);
    EventInjector::pushFinger(Action::Up, -5, 21, 21);
    harness.step();
    // Only finger 900, the first one down, brings mouse events along. Finger -5 lifts without a
    // mouseUp because it never pressed the mouse.
    EXPECT_EQ(recorder.summary(),
              (Lines{"touchBegin#2@(10,10)", "mouseDown@(10,10)", "touchBegin#3@(20,20)", "touchBegin#4@(30,30)",
                     "touchMove#2@(11,11)", "mouseMove@(11,11)", "touchEnd#3@(21,21)"}));
    EXPECT_FALSE(recorder.entries()[2].primary);
    EXPECT_FALSE(recorder.entries()[3].primary);

    // The freed id 3 goes to the next finger; the primary finger's lift makes
    // no other finger primary.
    recorder.clear();
    EventInjector::pushFinger(Action::Down, 8, 40, 40);
    // Lifting 900 frees id 2 in the middle of the frame, so finger 9, pushed after it, takes 2
    // while finger 31 still holds 4.
    EventInjector::pushFinger(Action::Up, 900, 12, 12);
    EventInjector::pushFinger(Action::Down, 9, 50, 50);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"touchBegin#3@(40,40)", "touchEnd#2@(12,12)", "mouseUp@(12,12)",
                                         "touchBegin#2@(50,50)"}));
    // Holding id 2 does not make a finger primary: 31 and 8 are still down when finger 9 lands, so
    // it gets no mouseDown either.
    EXPECT_FALSE(recorder.entries()[3].primary);
    EXPECT_EQ(recorder.count("mouseDown"), 0U);
}

// The smallest free id, whatever the order fingers lift in: a burst of
// fingers, some lifted (the newest, and some in between, out of order), then
// new fingers take the lifted ids smallest first and only then new ones.
TEST_F(InputTest, ABurstOfFingersTakesTheSmallestFreeIdsInTurn) {
    // Large enough that the ids are tested far beyond the number of fingers on a hand.
    constexpr int BURST = 3000;
    // Reads the recorder at the time of the call, so the same lambda serves all three phases.
    const auto idsOfBegins = [&] {
        std::vector<std::int32_t> ids;
        for (const auto& entry : recorder.entries())
            if (entry.type == "touchBegin") ids.push_back(entry.id);
        return ids;
    };
    // The remainders only keep the coordinates below 1000 and 700; the positions are not checked.
    for (int f = 0; f < BURST; ++f) EventInjector::pushFinger(Action::Down, 10'000 + f, f % 1000, f % 700);
    harness.step();
    std::vector<std::int32_t> expected;
    for (int f = 0; f < BURST; ++f) expected.push_back(platform::Input::FIRST_TOUCH_POINT_ID + f);
    EXPECT_EQ(idsOfBegins(), expected);
    EXPECT_EQ(harness.input().fingerCount(), static_cast<std::size_t>(BURST));

    // Finger 10'000 + f holds id 2 + f.
    const int lifted[] = {BURST - 1, 2000, 7, BURST - 2, 5, 1500};
    // The lifted fingers free the ids 3001, 2002, 9, 3000, 7 and 1502, in that order.
    for (int f : lifted) EventInjector::pushFinger(Action::Up, 10'000 + f, 1, 1);
    // Eight new fingers for six freed ids: the first six take 7, 9, 1502, 2002, 3000 and 3001, and
    // the last two must continue with 3002 and 3003.
    for (int n = 0; n < 8; ++n) EventInjector::pushFinger(Action::Down, 50'000 + n, 1, 1);
    // Clearing after the pushes loses nothing, since the queued events are handed out only by the
    // next step().
    recorder.clear();
    harness.step();
    EXPECT_EQ(idsOfBegins(), (std::vector<std::int32_t>{7, 9, 1502, 2002, BURST, BURST + 1, BURST + 2, BURST + 3}));

    // Every finger up: the next one starts from the first id again.
    for (int f = 0; f < BURST; ++f) EventInjector::pushFinger(Action::Up, 10'000 + f, 1, 1);
    for (int n = 0; n < 8; ++n) EventInjector::pushFinger(Action::Up, 50'000 + n, 1, 1);
    EventInjector::pushFinger(Action::Down, 1, 1, 1);
    recorder.clear();
    harness.step();
    EXPECT_EQ(idsOfBegins(), (std::vector<std::int32_t>{platform::Input::FIRST_TOUCH_POINT_ID}));
    EXPECT_EQ(harness.input().fingerCount(), 1U);
}

// One finger (with SDL's mouse echo of it, as SDL sends on a touch screen)
// must reach an engine as exactly one touch, whatever the input settings.
TEST_F(InputTest, OneFingerIsOneTouchForTheEngineInEveryInputSetting) {
    struct Case {
        const char* mode;
        bool supportsCursor;
        Lines reports;
    };
    // With a cursor, or outside TOUCH_POINT, the finger reaches the engine through the mouse as id
    // 0 and leaves a hover behind after the release. Only TOUCH_POINT without a cursor reports the
    // touch itself, with id 2 and no hover.
    const Case cases[] = {
        {MultitouchInputMode::TOUCH_POINT, true, {"began#0", "moved#0", "ended#0", "hover#0"}},
        {MultitouchInputMode::TOUCH_POINT, false, {"began#2", "moved#2", "ended#2"}},
        {MultitouchInputMode::NONE, true, {"began#0", "moved#0", "ended#0", "hover#0"}},
        {MultitouchInputMode::GESTURE, false, {"began#0", "moved#0", "ended#0", "hover#0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.supportsCursor ? " with cursor" : " without cursor"));
        Multitouch::setInputMode(c.mode);
        platform::Mouse::setSupportsCursor(c.supportsCursor);
        recorder.clear();
        EventInjector::pushFinger(Action::Down, 1, 300, 300);
        // The trailing true marks the mouse event as SDL's echo of a touch, which Input has to
        // drop.
        EventInjector::pushMouseMotion(300, 300, true);
        EventInjector::pushMouseButton(true, 300, 300, true);
        harness.step();
        EventInjector::pushFinger(Action::Move, 1, 310, 300);
        EventInjector::pushMouseMotion(310, 300, true);
        harness.step();
        EventInjector::pushFinger(Action::Up, 1, 310, 300);
        EventInjector::pushMouseButton(false, 310, 300, true);
        harness.step();
        // Wrapping the mode in std::string compares the characters; two plain char pointers would
        // be compared by address.
        const bool touchPoint = std::string(c.mode) == MultitouchInputMode::TOUCH_POINT;
        EXPECT_EQ(recorder.engineReports(touchPoint, c.supportsCursor), c.reports);
        EXPECT_EQ(recorder.count("touchBegin"), touchPoint ? 1U : 0U);
        // The single mouseDown comes from the primary finger. An echo that slipped through would
        // make it two.
        EXPECT_EQ(recorder.count("mouseDown"), 1U);
    }
}

TEST_F(InputTest, SecondFingerReachesTheEngineOnlyInTouchPointMode) {
    for (const char* mode : {MultitouchInputMode::TOUCH_POINT, MultitouchInputMode::NONE}) {
        SCOPED_TRACE(mode);
        Multitouch::setInputMode(mode);
        recorder.clear();
        EventInjector::pushFinger(Action::Down, 1, 100, 100);
        EventInjector::pushFinger(Action::Down, 2, 200, 200);
        EventInjector::pushFinger(Action::Up, 2, 200, 200);
        EventInjector::pushFinger(Action::Up, 1, 100, 100);
        harness.step();
        const bool touchPoint = std::string(mode) == MultitouchInputMode::TOUCH_POINT;
        // Finger 1 is primary and shows up as id 0 through the mouse. Finger 2 has only touch
        // events, reported as id 3, so in NONE mode nothing of it is left.
        const Lines expected = touchPoint ? Lines{"began#0", "began#3", "ended#3", "ended#0", "hover#0"}
                                          : Lines{"began#0", "ended#0", "hover#0"};
        EXPECT_EQ(recorder.engineReports(touchPoint, true), expected);
    }
}

TEST_F(InputTest, SdlMouseEchoOfTouchesIsDropped) {
    EventInjector::pushMouseMotion(5, 6, true);
    EventInjector::pushMouseButton(true, 5, 6, true);
    EventInjector::pushMouseButton(false, 5, 6, true);
    harness.step();
    // and so are the touches SDL makes from the mouse
    EventInjector::pushFinger(Action::Down, 1, 5, 6, 1.0f, EventInjector::MOUSE_ECHO_DEVICE);
    EventInjector::pushFinger(Action::Up, 1, 5, 6, 1.0f, EventInjector::MOUSE_ECHO_DEVICE);
    harness.step();
    EXPECT_TRUE(recorder.entries().empty());
    // Beyond the missing events, the dropped echoes must leave no held button and no counted
    // finger behind.
    EXPECT_FALSE(harness.input().mouseButtonDown());
    EXPECT_EQ(harness.input().fingerCount(), 0U);
}

TEST_F(InputTest, MouseButtonAndPointer) {
    EventInjector::pushMouseMotion(10, 20);
    EventInjector::pushMouseButton(true, 11, 21);
    harness.step();
    EventInjector::pushMouseMotion(30, 40);
    EventInjector::pushMouseButton(false, 31, 41);
    EventInjector::pushMouseMotion(50, 60);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"mouseMove@(10,20)", "mouseDown@(11,21)", "mouseMove@(30,40)",
                                         "mouseUp@(31,41)", "mouseMove@(50,60)"}));
    // One value per entry of the summary above: the button counts as down from mouseDown up to,
    // but not including, mouseUp.
    const bool expectedDown[] = {false, true, true, false, false};
    for (std::size_t i = 0; i < recorder.entries().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.entries()[i].buttonDown, expectedDown[i]);
    }
    // Five mouse events give six reports: moves without the button are hovers, the move while it
    // is held is "moved#0", and the release gives both an end and a hover.
    EXPECT_EQ(recorder.engineReports(true, true), (Lines{"hover#0", "began#0", "moved#0", "ended#0", "hover#0",
                                                         "hover#0"}));
}

TEST_F(InputTest, ThePrimaryFingerAndTheRealMouseNeverShareTheMouse) {
    // Real mouse events while the primary finger is down are dropped.
    EventInjector::pushFinger(Action::Down, 1, 100, 100);
    // These three events sit between the finger's down and up in the same frame, so the finger
    // already owns the mouse when they are handled.
    EventInjector::pushMouseMotion(500, 500);
    EventInjector::pushMouseButton(true, 500, 500);
    EventInjector::pushMouseButton(false, 500, 500);
    EventInjector::pushFinger(Action::Up, 1, 100, 100);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"touchBegin#2@(100,100)", "mouseDown@(100,100)", "touchEnd#2@(100,100)",
                                         "mouseUp@(100,100)"}));

    // A finger that goes down while the mouse button is held is not primary.
    recorder.clear();
    // Now the mouse comes first and keeps its role until its own release, even though the finger
    // lands and lifts in between.
    EventInjector::pushMouseButton(true, 500, 500);
    EventInjector::pushFinger(Action::Down, 1, 100, 100);
    EventInjector::pushMouseMotion(510, 500);
    EventInjector::pushFinger(Action::Up, 1, 100, 100);
    EventInjector::pushMouseButton(false, 510, 500);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"mouseDown@(500,500)", "touchBegin#2@(100,100)", "mouseMove@(510,500)",
                                         "touchEnd#2@(100,100)", "mouseUp@(510,500)"}));
    EXPECT_FALSE(recorder.entries()[1].primary);
    // Both contacts stay apart: the mouse is id 0, and the finger, not being primary, is reported
    // by its touch id 2.
    EXPECT_EQ(recorder.engineReports(true, true),
              (Lines{"began#0", "began#2", "moved#0", "ended#2", "ended#0", "hover#0"}));
}

TEST_F(InputTest, ModifierKeysAreReadWhenTheEventIsHandled) {
    struct Case {
        bool shift, ctrl, alt;
    };
    constexpr Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                              {false, false, true},  {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift) + std::to_string(c.ctrl) + std::to_string(c.alt));
        recorder.clear();
        // The modifiers are set apart from the events, as state that is looked up while step()
        // handles them, and must apply to touch and mouse events alike.
        EventInjector::setModifiers(c.shift, c.ctrl, c.alt);
        EventInjector::pushFinger(Action::Down, 1, 100, 100);
        EventInjector::pushFinger(Action::Up, 1, 100, 100);
        EventInjector::pushMouseMotion(10, 10);
        harness.step();
        // The primary finger gives touchBegin, mouseDown, touchEnd and mouseUp, and the motion
        // after its lift adds one mouseMove.
        ASSERT_EQ(recorder.entries().size(), 5U);
        for (const auto& entry : recorder.entries()) {
            SCOPED_TRACE(entry.type);
            EXPECT_EQ(entry.shift, c.shift);
            EXPECT_EQ(entry.ctrl, c.ctrl);
            EXPECT_EQ(entry.alt, c.alt);
        }
    }
}

TEST_F(InputTest, MouseLeaveWaitsForTheButtonsRelease) {
    EventInjector::pushMouseMotion(10, 10);
    EventInjector::pushMouseLeave();
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"mouseMove@(10,10)", "mouseLeave"}));

    recorder.clear();
    EventInjector::pushMouseButton(true, 10, 10);
    // Leaving with the button held must hold mouseLeave back, or a drag out of the window would
    // end before its release.
    EventInjector::pushMouseLeave();
    harness.step();
    EXPECT_EQ(recorder.count("mouseLeave"), 0U);
    // The release lies outside the window at x = -20 and is still delivered there; the postponed
    // mouseLeave follows it.
    EventInjector::pushMouseButton(false, -20, 10);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"mouseDown@(10,10)", "mouseUp@(-20,10)", "mouseLeave"}));

    // Back in the window before the release: no leave.
    recorder.clear();
    EventInjector::pushMouseButton(true, 10, 10);
    EventInjector::pushMouseLeave();
    EventInjector::pushMouseEnter();
    EventInjector::pushMouseButton(false, 12, 10);
    harness.step();
    EXPECT_EQ(recorder.count("mouseLeave"), 0U);
}

TEST_F(InputTest, DeactivationSilencesTheFingersDownButThePrimaryOneStillReleasesTheMouse) {
    EventInjector::pushFinger(Action::Down, 1, 100, 100);
    EventInjector::pushFinger(Action::Down, 2, 200, 200);
    harness.step();
    recorder.clear();
    // Fingers 1 and 2 are still down at this point, so they become the interrupted ones.
    EventInjector::pushWindowChange(EventInjector::WindowChange::FocusLost);
    harness.step();
    EXPECT_TRUE(recorder.entries().empty());  // the engine ends its touches itself

    EventInjector::pushWindowChange(EventInjector::WindowChange::FocusGained);
    EventInjector::pushFinger(Action::Move, 1, 110, 100);
    EventInjector::pushFinger(Action::Move, 2, 210, 200);
    // Gets id 4, because the interrupted fingers keep 2 and 3 until they lift, and it is not
    // primary because finger 1 still holds that role.
    EventInjector::pushFinger(Action::Down, 3, 300, 300);
    EventInjector::pushFinger(Action::Up, 2, 210, 200);
    EventInjector::pushFinger(Action::Up, 1, 110, 100);
    harness.step();
    // Finger 1 sends no more touch events but still moves and releases the mouse; without that
    // mouseUp the button would stay down. Finger 2 was never primary, so it is silent altogether.
    EXPECT_EQ(recorder.summary(),
              (Lines{"mouseMove@(110,100)", "touchBegin#4@(300,300)", "mouseUp@(110,100)"}));
    EXPECT_FALSE(recorder.entries()[1].primary);

    // Once every interrupted finger is up, ids and the primary role are free again.
    recorder.clear();
    EventInjector::pushFinger(Action::Up, 3, 300, 300);
    // Finger 3 has just lifted and none is left down, so this one starts over with id 2 and
    // presses the mouse.
    EventInjector::pushFinger(Action::Down, 4, 400, 400);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"touchEnd#4@(300,300)", "touchBegin#2@(400,400)", "mouseDown@(400,400)"}));
    EXPECT_TRUE(recorder.entries()[1].primary);
}

TEST_F(InputTest, BrokenFingerReportsAreMadeSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float pressure;
        double expected;
    };
    // Pressure is limited to 0 through 1: 1.7 becomes 1, -0.5 becomes 0. NaN has no nearest value
    // and counts as full pressure, as does infinity.
    const Case cases[] = {{0.25f, 0.25}, {1.7f, 1.0}, {-0.5f, 0.0}, {nan, 1.0},
                          {std::numeric_limits<float>::infinity(), 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressure);
        recorder.clear();
        EventInjector::pushFinger(Action::Down, 1, 10, 10, c.pressure);
        EventInjector::pushFinger(Action::Up, 1, 10, 10);
        harness.step();
        // An ASSERT, since the next line reads entry 0 and must not run on an empty list.
        ASSERT_FALSE(recorder.entries().empty());
        EXPECT_DOUBLE_EQ(recorder.entries()[0].pressure, c.expected);
    }

    // Moves and lifts of fingers never seen down, and a repeated down, add nothing;
    // a non-finite position keeps the finger's last one.
    recorder.clear();
    EventInjector::pushFinger(Action::Move, 50, 10, 10);
    EventInjector::pushFinger(Action::Up, 51, 10, 10);
    EventInjector::pushFinger(Action::Down, 1, 10, 20);
    EventInjector::pushFinger(Action::Down, 1, 99, 99);
    // Each coordinate is judged by itself: x is NaN and stays 10, y is finite and becomes 30,
    // hence (10,30). The repeated down at (99,99) has not moved the finger.
    EventInjector::pushFinger(Action::Move, 1, std::nan(""), 30);
    EventInjector::pushFinger(Action::Up, 1, 15, 30);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"touchBegin#2@(10,20)", "mouseDown@(10,20)", "touchMove#2@(10,30)",
                                         "mouseMove@(10,30)", "touchEnd#2@(15,30)", "mouseUp@(15,30)"}));
}

TEST_F(InputTest, FingerPositionsFollowTheStageSize) {
    // The resize is handled in a frame of its own, so the new size is in force before the finger
    // arrives. SDL gives finger positions as fractions of the window, so an outdated size would
    // yield other pixels.
    EventInjector::pushResize(800, 600);
    harness.step();
    EventInjector::pushFinger(Action::Down, 1, 400, 150);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"touchBegin#2@(400,150)", "mouseDown@(400,150)"}));
}

TEST(Multitouch, InputModeTakesOnlyItsThreeNamesAndKeepsItsModeOnARefusal) {
    test_support::PlatformHarness harness;
    // GESTURE is the mode found before any call to setInputMode() in this test.
    EXPECT_EQ(Multitouch::inputMode(), MultitouchInputMode::GESTURE);
    for (const char* mode :
         {MultitouchInputMode::NONE, MultitouchInputMode::TOUCH_POINT, MultitouchInputMode::GESTURE}) {
        Multitouch::setInputMode(mode);
        EXPECT_EQ(Multitouch::inputMode(), mode);
    }
    // A mode other than the initial GESTURE, so that a refusal which fell back to the default
    // would be noticed.
    Multitouch::setInputMode(MultitouchInputMode::TOUCH_POINT);
    for (const char* bad : {"", "TOUCHPOINT", "touch"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Multitouch::setInputMode(bad), std::invalid_argument);
        EXPECT_EQ(Multitouch::inputMode(), MultitouchInputMode::TOUCH_POINT);
    }
    Multitouch::setSupportsTouchEvents(true);
    EXPECT_TRUE(Multitouch::supportsTouchEvents());
}

TEST(Input, StopsListeningWhenDestroyed) {
    test_support::PlatformHarness::Options options;
    // Leaves out the harness's own Input; otherwise it would go on delivering events after the one
    // below is gone.
    options.withInput = false;
    test_support::PlatformHarness harness(options);
    test_support::InputRecorder recorder(harness.stage());
    {
        // Lives only to the end of this block, so the same stage and recorder see events with it
        // and without it.
        platform::Input input(harness.stage());
        EventInjector::pushMouseMotion(1, 1);
        harness.step();
        EXPECT_EQ(recorder.entries().size(), 1U);
    }
    // With its Input destroyed the stage must hear nothing more, so the count stays at the one
    // earlier move.
    EventInjector::pushMouseMotion(2, 2);
    EventInjector::pushMouseLeave();
    harness.step();
    EXPECT_EQ(recorder.entries().size(), 1U);
}

}  // namespace
