// Touches from the window system to the touched objects: SDL events injected
// into the platform, turned into native touch and mouse events by Input,
// queued by the engine and delivered by its touch processor in the next
// frame, with the virtual clock.

#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/ArgumentError.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "platform/EventInjector.h"
#include "platform/Mouse.h"
#include "platform/MouseCursor.h"
#include "support/EngineHarness.h"
#include "support/TouchScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using platform::EventInjector;
using test_support::EngineHarness;
using Finger = EventInjector::FingerAction;
using Log = std::vector<std::string>;

// A 200 × 100 window, stage and viewport; on the root:
//   a: 50 × 50 at (10, 10)    b: 40 × 30 at (150, 60)
// Both, the root and the stage log their touch events.
class TouchInput : public ::testing::Test {
protected:
    static EngineHarness::Options options(bool multitouch = false, bool cursor = true) {
        EngineHarness::Options o;
        o.width = 200;
        o.height = 100;
        o.multitouchEnabled = multitouch;
        o.supportsCursor = cursor;
        return o;
    }

    explicit TouchInput(const EngineHarness::Options& o = options()) : harness(o) {
        a->setX(10);
        a->setY(10);
        b->setX(150);
        b->setY(60);
        harness.root()->addChild(a);
        harness.root()->addChild(b);
        listeners = {lumiva_test::logTouches(*a, "a", log), lumiva_test::logTouches(*b, "b", log),
                     lumiva_test::logTouches(*harness.root(), "root", log)};
    }

    Log takeLog() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    EngineHarness harness;
    std::shared_ptr<Quad> a = std::make_shared<Quad>(50, 50);
    std::shared_ptr<Quad> b = std::make_shared<Quad>(40, 30);
    Log log;
    std::vector<EventListenerPtr> listeners;
};

TEST_F(TouchInput, MouseHoversPressesDragsAndReleases) {
    EventInjector::pushMouseMotion(20, 20);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:hover", "root: 0:hover"}));

    EventInjector::pushMouseButton(true, 20, 20);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:began", "root: 0:began"}));

    // Dragged over b: the touch stays a's.
    EventInjector::pushMouseMotion(160, 70);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:moved", "root: 0:moved"}));

    harness.step();  // no report: no event
    EXPECT_TRUE(takeLog().empty());

    // The release ends the touch; the mouse then hovers over b.
    EventInjector::pushMouseButton(false, 160, 70);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:ended", "root: 0:ended", "b: 0:hover", "root: 0:hover"}));

    // Leaving the window: b hears the mouse go.
    EventInjector::pushMouseLeave();
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"b:", "root:"}));
}

TEST_F(TouchInput, QuickSecondClickCountsTwoTaps) {
    std::vector<int> taps;
    a->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& event) {
                            if (auto touch = event.getTouch(a.get(), TouchPhase::BEGAN)) taps.push_back(touch->tapCount());
                        }));
    const auto click = [&] {
        EventInjector::pushMouseButton(true, 20, 20);
        harness.step();
        EventInjector::pushMouseButton(false, 20, 20);
        harness.step();
    };
    click();
    harness.step(8);
    click();  // 10 frames (about 0.17 s) after the first press
    harness.step(25);
    click();  // too late for a third tap
    EXPECT_EQ(taps, (std::vector<int>{1, 2, 1}));
}

class TouchInputOnAPhone : public TouchInput {
protected:
    TouchInputOnAPhone() : TouchInput(options(true, false)) {}
};

TEST_F(TouchInputOnAPhone, FingersInOneFrameMakeOneEvent) {
    EventInjector::pushFinger(Finger::Down, 501, 20, 20, 0.5f);
    EventInjector::pushFinger(Finger::Down, 502, 160, 70);
    harness.step();
    // Platform finger ids start at 2; the root hears the pass's event once.
    EXPECT_EQ(takeLog(), (Log{"a: 2:began", "root: 2:began 3:began", "b: 3:began"}));

    double pressure = 0;
    a->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& event) {
                            pressure = event.getTouch(a.get())->pressure();
                        }));
    EventInjector::pushFinger(Finger::Move, 501, 25, 20, 0.75f);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 2:moved", "root: 2:moved 3:stationary"}));
    EXPECT_FLOAT_EQ(static_cast<float>(pressure), 0.75f);

    EventInjector::pushFinger(Finger::Up, 501, 25, 20);
    EventInjector::pushFinger(Finger::Up, 502, 160, 70);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 2:ended", "root: 2:ended 3:ended", "b: 3:ended"}));
}

TEST_F(TouchInputOnAPhone, DeactivationEndsTheTouchesAndTheFingersStayQuiet) {
    EventInjector::pushFinger(Finger::Down, 501, 20, 20);
    harness.step();
    takeLog();
    EventInjector::pushWindowChange(EventInjector::WindowChange::FocusLost);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 2:ended", "root: 2:ended"}));
    // The interrupted finger's later moves and its lift reach nobody.
    EventInjector::pushFinger(Finger::Move, 501, 30, 20);
    EventInjector::pushFinger(Finger::Up, 501, 30, 20);
    harness.step();
    EXPECT_TRUE(takeLog().empty());
}

class TouchInputWithMouseAndFingers : public TouchInput {
protected:
    TouchInputWithMouseAndFingers() : TouchInput(options(true, true)) {}
};

TEST_F(TouchInputWithMouseAndFingers, PrimaryFingerIsTheMouseAndOthersAreTouches) {
    EventInjector::pushFinger(Finger::Down, 501, 20, 20);
    harness.step();
    EventInjector::pushFinger(Finger::Down, 502, 160, 70);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:began", "root: 0:began", "b: 3:began", "root: 0:stationary 3:began"}));
}

TEST_F(TouchInput, SimulatedSecondFingerMirrorsTheMouseWhileCtrlIsHeld) {
    harness.engine().setSimulateMultitouch(true);
    EXPECT_TRUE(harness.engine().touchProcessor().simulateMultitouch());
    std::shared_ptr<Touch> mock;
    b->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& event) { mock = event.getTouch(b.get()); }));

    EventInjector::pushMouseMotion(20, 20);
    EventInjector::pushKey(true, "Left Ctrl");
    harness.step();
    takeLog();
    EventInjector::pushMouseButton(true, 20, 20);
    harness.step();
    // The stage centre is (100, 50): the second finger comes down at (180, 80), on b.
    EXPECT_EQ(takeLog(), (Log{"a: 0:began", "root: 0:began 1:began", "b: 1:began"}));
    ASSERT_NE(mock, nullptr);
    EXPECT_EQ(mock->id(), 1);
    EXPECT_EQ(mock->globalX(), 180);
    EXPECT_EQ(mock->globalY(), 80);
    EXPECT_EQ(mock->pressure(), 1.0);
    EXPECT_EQ(mock->width(), 1.0);
    EXPECT_EQ(mock->height(), 1.0);

    // Shift held: both move in parallel.
    EventInjector::pushKey(true, "Left Shift");
    EventInjector::pushMouseMotion(25, 22);
    harness.step();
    EXPECT_EQ(mock->globalX(), 185);
    EXPECT_EQ(mock->globalY(), 82);
    EXPECT_EQ(takeLog(), (Log{"a: 0:moved", "root: 0:moved 1:moved", "b: 1:moved"}));

    // Releasing ctrl lifts the second finger where it is.
    EventInjector::pushKey(false, "Left Ctrl");
    harness.step();
    EXPECT_EQ(mock->phase(), TouchPhase::ENDED);
    EXPECT_EQ(takeLog(), (Log{"b: 1:ended", "root: 0:stationary 1:ended"}));
}

TEST_F(TouchInput, HandCursorOverAnObjectThatAsksForIt) {
    a->setUseHandCursor(true);
    EventInjector::pushMouseMotion(20, 20);
    harness.step();
    EXPECT_EQ(platform::Mouse::cursor(), platform::MouseCursor::BUTTON);
    EventInjector::pushMouseMotion(100, 20);
    harness.step();
    EXPECT_EQ(platform::Mouse::cursor(), platform::MouseCursor::AUTO);
}

TEST_F(TouchInput, MissingTouchProcessorIsRefusedAndTheOldOneKeepsWorking) {
    try {
        harness.engine().setTouchProcessor(nullptr);
        FAIL() << "accepted";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Touch processor cannot be null");
    }
    EventInjector::pushMouseButton(true, 20, 20);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:began", "root: 0:began"}));
}

TEST_F(TouchInput, ReplacedProcessorIsDisposedAndTheNewOneDelivers) {
    harness.engine().touchProcessor().setSimulateMultitouch(true);
    ASSERT_EQ(harness.stage().numChildren(), 2);  // the root and the marker
    harness.engine().setTouchProcessor(std::make_unique<TouchProcessor>(harness.stage()));
    EXPECT_EQ(harness.stage().numChildren(), 1);
    EventInjector::pushMouseButton(true, 20, 20);
    harness.step();
    EXPECT_EQ(takeLog(), (Log{"a: 0:began", "root: 0:began"}));
}

}  // namespace
}  // namespace engine
