/*
 * Drives a touch processor directly, without a window: a test queues reports, advances the clock
 * and compares the log of the scene's listeners with the expected text. Advancing the clock drains
 * the queue in one or more passes, and each pass updates the current touches and dispatches to
 * their targets and ancestors. Key and deactivation events take effect at once, before the next
 * frame, so several tests look at the queue or the log straight after sending one. The last group
 * adds the simulated second finger, which has id 1 and follows the mouse, id 0, while ctrl is
 * held.
 */
#include "engine/events/TouchProcessor.h"

#include "engine/display/Stage.h"
#include "engine/display/TouchMarker.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/TouchPhase.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"
#include "support/EngineHarness.h"
#include "support/TouchScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using lumiva_test::TestBox;
using lumiva_test::TouchScene;
using Log = std::vector<std::string>;

// One frame of the virtual clock, seconds.
constexpr double FRAME = 1.0 / 60.0;

// Opens the processor's queue and current touches to the tests.
class TestProcessor : public TouchProcessor {
public:
    using TouchProcessor::TouchProcessor;
    using TouchProcessor::getCurrentTouch;

    // This is the live queue, not a copy: a reference to one of its reports must be read before
    // advanceTime empties it.
    [[nodiscard]] const std::deque<Report>& queue() const { return mQueue; }
    [[nodiscard]] const TouchList& currentTouches() const { return *mCurrentTouches; }
    // Every pass's event, as the listeners get it: counts and modifier keys.
    void processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown) override {
        // Records the pass, then hands it on to the base class. Without that last call the passes
        // would still be counted, but no touch would be updated and no listener called.
        ++passes;
        lastShift = shiftDown;
        lastCtrl = ctrlDown;
        TouchProcessor::processTouches(touches, shiftDown, ctrlDown);
    }
    int passes = 0;
    bool lastShift = false;
    bool lastCtrl = false;
};

// Fixture that gives each test a new scene and a new processor on its stage. The logs name the
// objects "a", "b" and "parent"; a name with nothing after the colon means that the object got an
// event in which no touch concerns it any more.
class TouchProcessorTest : public ::testing::Test {
protected:
    // The processor registers with the application object: made after its reset.
    void SetUp() override {
        platform::NativeApplication::nativeApplication().resetForTest();
        processor = std::make_unique<TestProcessor>(*scene.stage);
    }
    void TearDown() override {
        // The reverse of SetUp: the processor goes before the application object it registered
        // with is reset.
        processor.reset();
        platform::NativeApplication::nativeApplication().resetForTest();
    }

    // The phase is a view, so its text must live until the report has been queued. The tests pass
    // constants and literals.
    struct Reported {
        std::int32_t id;
        std::string_view phase;
        double x, y;
    };
    // Queues the reports in order, then advances one frame.
    void frame(std::initializer_list<Reported> reports, double passedTime = FRAME) {
        for (const Reported& r : reports) processor->enqueue(r.id, r.phase, r.x, r.y);
        processor->advanceTime(passedTime);
    }
    // Sends the key through the stage, where the processor listens. No frame is needed: the
    // modifier state, the marker and any report for the second finger change during this call.
    void key(std::string_view type, std::uint32_t keyCode) {
        KeyboardEvent event(type, 0, keyCode);
        scene.stage->broadcastEvent(event);
    }
    // Goes through the application object and not through the processor, so it also shows whether
    // the processor is still registered there. The touches end inside this call, without a frame.
    static void deactivate() {
        platform::NativeEvent event(platform::NativeEvent::DEACTIVATE);
        platform::NativeApplication::nativeApplication().dispatchEvent(event);
    }

    // Declared before the processor, so it is destroyed after it: the processor works on this
    // scene's stage.
    TouchScene scene;
    std::unique_ptr<TestProcessor> processor;
};

TEST_F(TouchProcessorTest, PhasesFollowTheReportsFrameByFrame) {
    struct Step {
        std::vector<Reported> reports;
        Log expected;
    };
    const std::vector<Step> steps = {
        {{{2, TouchPhase::BEGAN, 20, 20}}, {"a: 2:began", "parent: 2:began"}},
        {{{2, TouchPhase::MOVED, 25, 22}}, {"a: 2:moved", "parent: 2:moved"}},
        // Touch 2 is not reported: "stationary" in the event of b's finger.
        {{{3, TouchPhase::BEGAN, 210, 20}}, {"b: 3:began", "parent: 2:stationary 3:began"}},
        // No report at all: no pass, nothing dispatched.
        {{}, {}},
        {{{2, TouchPhase::ENDED, 26, 22}}, {"a: 2:ended", "parent: 2:ended 3:stationary"}},
        // The ended touch is gone; a later report of its id is a new touch.
        {{{3, TouchPhase::MOVED, 215, 20}}, {"b: 3:moved", "parent: 3:moved"}},
    };
    // One processor runs through all steps, so each step starts with the touches the previous one
    // left. The reports are queued by hand because frame() takes an initializer list and these are
    // in a vector.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        for (const Reported& r : steps[i].reports) processor->enqueue(r.id, r.phase, r.x, r.y);
        processor->advanceTime(FRAME);
        EXPECT_EQ(scene.takeLog(), steps[i].expected);
    }
    // Touch 2 was removed after its ended pass; touch 3 was never ended and is still held.
    EXPECT_EQ(processor->currentTouches().size(), 1u);
}

// A pass holds at most one report per id, so a repeated id starts the next pass. Here that gives 0
// began, then 0 moved with 1 began, then 0 ended. Touch 1 has no report in the third pass and is
// stationary there. Merging the reports would lose phases, for example a press and release within
// one frame.
TEST_F(TouchProcessorTest, ReportsOfOneIdInOneFrameRunInSeparatePasses) {
    frame({{0, TouchPhase::BEGAN, 20, 20},
           {0, TouchPhase::MOVED, 30, 30},
           {1, TouchPhase::BEGAN, 40, 40},
           {0, TouchPhase::ENDED, 50, 50}});
    EXPECT_EQ(processor->passes, 3);
    EXPECT_EQ(scene.takeLog(), (Log{"a: 0:began", "parent: 0:began",                          //
                                    "a: 0:moved 1:began", "parent: 0:moved 1:began",          //
                                    "a: 0:ended 1:stationary", "parent: 0:ended 1:stationary"}));
    ASSERT_EQ(processor->currentTouches().size(), 1u);
    EXPECT_EQ(processor->currentTouches()[0]->id(), 1);
    EXPECT_TRUE(processor->queue().empty());
}

TEST_F(TouchProcessorTest, TwoFingersInOneFrameMakeOneEventHeardOncePerObject) {
    // Three different ids fit into one pass. The event goes up from a first, so the parent hears
    // all three touches then and is skipped when the event goes up from b.
    frame({{2, TouchPhase::BEGAN, 20, 20}, {3, TouchPhase::BEGAN, 60, 60}, {4, TouchPhase::BEGAN, 210, 20}});
    EXPECT_EQ(processor->passes, 1);
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began 3:began", "parent: 2:began 3:began 4:began", "b: 4:began"}));
}

// The target is chosen when the finger comes down and is not looked up again for later phases.
// Even at x = 600, beyond the 480 wide stage, a gets the move, so a drag can't lose its object
// half way.
TEST_F(TouchProcessorTest, TargetIsKeptFromBeganWhereverTheFingerGoes) {
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    frame({{2, TouchPhase::MOVED, 250, 50}});  // over b now
    frame({{2, TouchPhase::MOVED, 600, 50}});  // off the stage
    frame({{2, TouchPhase::ENDED, 220, 50}});
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began", "parent: 2:began", "a: 2:moved", "parent: 2:moved",
                                    "a: 2:moved", "parent: 2:moved", "a: 2:ended", "parent: 2:ended"}));
}

TEST_F(TouchProcessorTest, LocationsOfAMovingTouchInTheTargetsSpace) {
    std::vector<platform::Point> locations, movements;
    scene.a->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& event) {
                                  auto touch = event.getTouch(scene.a.get());
                                  locations.push_back(touch->getLocation(*scene.a));
                                  movements.push_back(touch->getMovement(*scene.a));
                              }));
    // The object a sits at (10, 10), so stage point (20, 20) is (10, 10) in its space and (35, 15)
    // is (25, 5). The movement is the difference of the two, (15, -5), and is zero for a touch
    // that has just begun.
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    frame({{2, TouchPhase::MOVED, 35, 15}});
    EXPECT_EQ(locations, (std::vector<platform::Point>{{10, 10}, {25, 5}}));
    EXPECT_EQ(movements, (std::vector<platform::Point>{{0, 0}, {15, -5}}));
}

// Unlike a pressed finger, a hovering mouse gets a new target with each report. The object it left
// needs one more event, or it could not undo a hover effect.
TEST_F(TouchProcessorTest, HoveringMouseMovingToAnotherObjectTellsTheOneItLeft) {
    scene.listen(*scene.stage, "stage");
    frame({{0, TouchPhase::HOVER, 20, 20}});
    EXPECT_EQ(scene.takeLog(), (Log{"a: 0:hover", "parent: 0:hover", "stage: 0:hover"}));

    frame({{0, TouchPhase::HOVER, 220, 20}});
    // a first (the touch no longer concerns it), then b; shared ancestors once.
    EXPECT_EQ(scene.takeLog(), (Log{"a:", "parent: 0:hover", "stage: 0:hover", "b: 0:hover"}));

    frame({{0, TouchPhase::HOVER, 300, 300}});  // over the stage only
    EXPECT_EQ(scene.takeLog(), (Log{"b:", "parent:", "stage: 0:hover"}));
    ASSERT_NE(processor->getCurrentTouch(0), nullptr);
    EXPECT_EQ(processor->getCurrentTouch(0)->target(), scene.stage.get());
}

// The report is placed one point beyond the edge nearest to the last mouse position, and the other
// coordinate is kept. On the 480 × 320 stage, (10, 300) is 10 from the left and 20 from the
// bottom, so it becomes (-1, 300). (470, 100) is 10 from the right and becomes (481, 100).
TEST_F(TouchProcessorTest, MouseLeavingTheStageHoversJustOutsideTheNearestEdge) {
    struct Case {
        double x, y;
        double expectedX, expectedY;
    };
    const Case kCases[] = {
        {10, 300, -1, 300},   // left 10 is nearer than bottom 20
        {10, 10, -1, 10},     // left and top tie: left wins
        {470, 100, 481, 100}, // right
        {240, 5, 240, -1},    // top
        {240, 318, 240, 321}, // bottom
        {470, 310, 481, 310}, // right and bottom tie: right wins
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        frame({{0, TouchPhase::HOVER, c.x, c.y}});
        processor->enqueueMouseLeftStage();
        ASSERT_EQ(processor->queue().size(), 1u);
        // A reference into the queue, so all checks on it come before advanceTime. The point
        // outside the stage then hits nothing, which leaves the mouse without a target.
        const auto& report = processor->queue().front();
        EXPECT_EQ(report.touchID, 0);
        EXPECT_EQ(report.phase, TouchPhase::HOVER);
        EXPECT_EQ(report.globalX, c.expectedX);
        EXPECT_EQ(report.globalY, c.expectedY);
        processor->advanceTime(FRAME);
        EXPECT_EQ(processor->getCurrentTouch(0)->target(), nullptr);
    }
}

TEST_F(TouchProcessorTest, MouseLeavingTheStageOutsideHoverQueuesNothing) {
    processor->enqueueMouseLeftStage();  // no mouse touch at all
    EXPECT_TRUE(processor->queue().empty());
    // With the button down the mouse may leave the stage and come back during a drag, so its touch
    // must not be turned into a hover.
    frame({{0, TouchPhase::BEGAN, 20, 20}});
    processor->enqueueMouseLeftStage();
    EXPECT_TRUE(processor->queue().empty());
}

TEST_F(TouchProcessorTest, MouseLeavingObjectGivesItItsLastEvent) {
    // The mouse passes over the bare stage first, so the target held at the end is the newer one,
    // a. From (20, 50) the left edge is nearest and the hover is reported at (-1, 50).
    frame({{0, TouchPhase::HOVER, 20, 300}});  // over the stage, below a
    frame({{0, TouchPhase::HOVER, 20, 50}});
    scene.takeLog();
    processor->enqueueMouseLeftStage();
    processor->advanceTime(FRAME);
    EXPECT_EQ(scene.takeLog(), (Log{"a:", "parent:"}));
}

// Both limits, 0.3 seconds and 25 points, are tested from either side. A distance of exactly 25
// still counts as a double tap, while 25.01 starts again at one.
TEST_F(TouchProcessorTest, TapCountsWithinTheMultitapTimeAndDistance) {
    struct Case {
        const char* name;
        double secondDelay;  // seconds from the first press's beginning
        double secondX;      // the first press began at x = 50
        int expected;
    };
    const Case kCases[] = {
        {"quick, same place", 0.29, 50, 2},
        {"too late", 0.31, 50, 1},
        {"25 away", 0.1, 75, 2},
        {"25.01 away", 0.1, 75.01, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // These two hide the fixture's members, so each case starts with its own clock and no
        // earlier taps.
        TouchScene scene;
        TestProcessor processor(*scene.stage);
        std::vector<int> taps;
        scene.stage->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& event) {
                                          for (const auto& t : event.touches())
                                              if (t->phase() == TouchPhase::BEGAN) taps.push_back(t->tapCount());
                                      }));
        processor.advanceTime(1.0);
        processor.enqueue(2, TouchPhase::BEGAN, 50, 50);
        processor.enqueue(2, TouchPhase::ENDED, 50, 50);
        // Zero passed time still empties the queue, so the first tap begins at 1.0. The clock
        // moves before the passes run, so with a delay of 0.29 the second begins at 1.29, inside
        // the limit.
        processor.advanceTime(0.0);
        processor.enqueue(3, TouchPhase::BEGAN, c.secondX, 50);
        processor.advanceTime(c.secondDelay);
        EXPECT_EQ(taps, (std::vector<int>{1, c.expected}));
    }
}

TEST_F(TouchProcessorTest, RepeatedTapsChainEachFromThePreviousOne) {
    std::vector<int> taps;
    scene.a->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& event) {
                                  if (auto t = event.getTouch(scene.a.get(), TouchPhase::BEGAN))
                                      taps.push_back(t->tapCount());
                              }));
    // Each press 0.25 s after and 20 points right of the previous one:
    // the first and the fourth are more than 0.3 s and 25 points apart.
    for (int i = 0; i < 4; ++i) {
        // Presses fall at x = 20, 40, 60 and 80. The fourth is 0.75 seconds and 60 points from the
        // first but 0.25 seconds and 20 points from the third, and the third is what it is
        // measured against. Press and release share an id, so each frame runs two passes.
        frame({{2, TouchPhase::BEGAN, 20.0 + 20 * i, 50}, {2, TouchPhase::ENDED, 20.0 + 20 * i, 50}}, 0.25);
    }
    EXPECT_EQ(taps, (std::vector<int>{1, 2, 3, 4}));
    frame({{2, TouchPhase::BEGAN, 80, 50}}, 0.31);
    EXPECT_EQ(taps.back(), 1);
}

TEST_F(TouchProcessorTest, TouchedTargetRemovedFromTheTreeStaysAliveUntilTheTouchEnds) {
    std::weak_ptr<TestBox> weakA = scene.a;
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    // The parent and the scene both give up their references, so what keeps a alive from here is
    // the running touch. Once that has ended nothing may hold it, which the weak pointer checks at
    // the end.
    scene.parent->removeChild(scene.a.get());
    scene.a.reset();
    scene.takeLog();

    frame({{2, TouchPhase::MOVED, 40, 40}});
    ASSERT_FALSE(weakA.expired());
    // The chain is the one from when the finger came down.
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:moved", "parent: 2:moved"}));

    frame({{2, TouchPhase::ENDED, 40, 40}});
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:ended", "parent: 2:ended"}));
    EXPECT_TRUE(weakA.expired());
}

TEST_F(TouchProcessorTest, DeactivationEndsEveryTouchAndDropsTheHoveringMouse) {
    frame({{2, TouchPhase::BEGAN, 20, 20}, {3, TouchPhase::BEGAN, 30, 30}, {0, TouchPhase::HOVER, 220, 20}});
    // Leaves touch 2 moved and touch 3 stationary, so deactivation has to end both kinds. The
    // mouse has no report here yet stays in hover: it does not become stationary, and deactivation
    // removes it without an ended phase.
    frame({{2, TouchPhase::MOVED, 25, 25}});
    scene.takeLog();

    deactivate();
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:ended 3:ended", "parent: 2:ended 3:ended 0:hover", "b: 0:hover"}));
    EXPECT_TRUE(processor->currentTouches().empty());

    // A later move of an ended finger makes a touch without target: no event.
    frame({{2, TouchPhase::MOVED, 30, 30}});
    EXPECT_TRUE(scene.takeLog().empty());

    deactivate();  // only the touch without target
    EXPECT_TRUE(scene.takeLog().empty());
    EXPECT_TRUE(processor->currentTouches().empty());
}

// Disposing cuts the link to the application object but does not clear the current touches, so
// touch 2 is still listed afterwards and no ended event is sent.
TEST_F(TouchProcessorTest, AfterDisposeDeactivationNoLongerReachesTheProcessor) {
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    scene.takeLog();
    processor->dispose();
    deactivate();
    EXPECT_TRUE(scene.takeLog().empty());
    EXPECT_EQ(processor->currentTouches().size(), 1u);
    processor->dispose();  // twice is fine
}

TEST_F(TouchProcessorTest, EventsBubbleToAncestorsUntilPropagationStops) {
    scene.listen(*scene.stage, "stage");
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began", "parent: 2:began", "stage: 2:began"}));

    // The parent's logging listener was added earlier on the same object and still hears the
    // event. Stopping the propagation keeps it from the stage.
    scene.parent->addEventListener(TouchEvent::TOUCH, makeListener([](TouchEvent& e) { e.stopPropagation(); }));
    frame({{2, TouchPhase::MOVED, 20, 20}});
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:moved", "parent: 2:moved"}));
}

// Objects left out of the hit test do not block it: the search falls through to the stage, which
// becomes the target.
TEST_F(TouchProcessorTest, UntouchableAndInvisibleObjectsAreNotHit) {
    scene.a->setTouchable(false);
    scene.b->setVisible(false);
    frame({{2, TouchPhase::BEGAN, 20, 20}, {3, TouchPhase::BEGAN, 210, 20}});
    EXPECT_EQ(processor->getCurrentTouch(2)->target(), scene.stage.get());
    EXPECT_EQ(processor->getCurrentTouch(3)->target(), scene.stage.get());
}

TEST_F(TouchProcessorTest, RootDecidesWhereHitTestsStart) {
    processor->setRoot(scene.b);
    // The root's hit test takes the point as given: (20, 20) is inside b's
    // own (0, 0, 100, 100).
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    EXPECT_EQ(processor->getCurrentTouch(2)->target(), scene.b.get());
    // Without a root there is nothing to hit, so the touch is tracked with no target and the
    // processor goes on working.
    processor->setRoot(nullptr);
    frame({{3, TouchPhase::BEGAN, 20, 20}});
    EXPECT_EQ(processor->getCurrentTouch(3)->target(), nullptr);
}

TEST_F(TouchProcessorTest, UnknownPhaseAndReportsOfUnknownIds) {
    // None of the three gets a target, so nothing is dispatched, yet each becomes a touch during
    // the pass. Touch 3 has a tap count of 0 because it never began.
    frame({{2, "wiggle", 20, 20}, {3, TouchPhase::MOVED, 20, 20}, {4, TouchPhase::ENDED, 20, 20}});
    EXPECT_TRUE(scene.takeLog().empty());
    ASSERT_NE(processor->getCurrentTouch(2), nullptr);
    EXPECT_EQ(processor->getCurrentTouch(2)->phase(), "wiggle");
    EXPECT_EQ(processor->getCurrentTouch(2)->target(), nullptr);
    EXPECT_EQ(processor->getCurrentTouch(3)->tapCount(), 0);
    EXPECT_EQ(processor->getCurrentTouch(4), nullptr);  // removed at the end of its pass
}

TEST_F(TouchProcessorTest, ModifierKeysReachTheEvents) {
    bool shift = false, ctrl = false;
    scene.a->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& e) {
                                  shift = e.shiftKey();
                                  ctrl = e.ctrlKey();
                              }));
    // Codes 15 and 17 drive the same ctrl flag: it is set here with 15 and cleared below by
    // releasing 17. Shift has the single code 16.
    key(KeyboardEvent::KEY_DOWN, 16);
    key(KeyboardEvent::KEY_DOWN, 15);
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    EXPECT_TRUE(shift);
    EXPECT_TRUE(ctrl);
    key(KeyboardEvent::KEY_UP, 16);
    key(KeyboardEvent::KEY_UP, 17);
    key(KeyboardEvent::KEY_DOWN, 65);  // other keys change nothing
    frame({{2, TouchPhase::MOVED, 20, 20}});
    EXPECT_FALSE(shift);
    EXPECT_FALSE(ctrl);
}

// The time passed is added before the event goes out, so the first event already carries 0.5 and
// the second 0.5 + 0.25 = 0.75.
TEST_F(TouchProcessorTest, TimestampsAreTheProcessorsElapsedTime) {
    double timestamp = -5;
    scene.a->addEventListener(TouchEvent::TOUCH, makeListener([&](TouchEvent& e) { timestamp = e.timestamp(); }));
    frame({{2, TouchPhase::BEGAN, 20, 20}}, 0.5);
    EXPECT_DOUBLE_EQ(timestamp, 0.5);
    frame({{2, TouchPhase::MOVED, 20, 20}}, 0.25);
    EXPECT_DOUBLE_EQ(timestamp, 0.75);
    EXPECT_DOUBLE_EQ(processor->elapsedTime(), 0.75);
}

TEST_F(TouchProcessorTest, AfterDisposeKeysNoLongerReachTheProcessor) {
    processor->dispose();
    key(KeyboardEvent::KEY_DOWN, 17);
    // lastCtrl is written by a pass, so a frame with a report has to run before it is read. A
    // disposed processor still accepts reports.
    frame({{2, TouchPhase::BEGAN, 20, 20}});
    EXPECT_FALSE(processor->lastCtrl);
}

// --- Simulated second finger ---------------------------------------------

// The marker's picture is a texture: these run with an engine and its GPU context.
class SimulatedMultitouchTest : public TouchProcessorTest {
protected:
    // Built before SetUp runs and destroyed after TearDown, so the engine is there for the whole
    // life of the processor and its marker.
    test_support::EngineHarness harness;

    void SetUp() override {
        TouchProcessorTest::SetUp();
        processor->setSimulateMultitouch(true);
    }
    // Takes the topmost child of the stage, which is the marker while simulation is on. After it
    // is switched off the cast would throw std::bad_cast, so call this before that.
    [[nodiscard]] TouchMarker& marker() const {
        return dynamic_cast<TouchMarker&>(*scene.stage->getChildAt(scene.stage->numChildren() - 1));
    }
    [[nodiscard]] std::shared_ptr<Touch> mock() const { return processor->getCurrentTouch(1); }
};

TEST_F(SimulatedMultitouchTest, SwitchingOnAddsOneHiddenMarkerAndOffDisposesIt) {
    EXPECT_TRUE(processor->simulateMultitouch());
    // SetUp has already switched simulation on. Asking again must not add a second marker, so the
    // stage keeps two children.
    processor->setSimulateMultitouch(true);
    EXPECT_EQ(scene.stage->numChildren(), 2);
    std::weak_ptr<DisplayObject> weakMarker = scene.stage->getChildAt(1);
    EXPECT_FALSE(marker().visible());
    processor->setSimulateMultitouch(false);
    EXPECT_FALSE(processor->simulateMultitouch());
    EXPECT_EQ(scene.stage->numChildren(), 1);
    EXPECT_TRUE(weakMarker.expired());
}

TEST_F(SimulatedMultitouchTest, CtrlMirrorsTheHoveringMouseThroughTheStageCentre) {
    // The stage centre is (240, 160), so the mirrored point is (2 × 240 - 100, 2 × 160 - 100) =
    // (380, 220). Pressing ctrl queues it at once from the mouse's current touch, without waiting
    // for a mouse report.
    frame({{0, TouchPhase::HOVER, 100, 100}});
    key(KeyboardEvent::KEY_DOWN, 17);
    EXPECT_TRUE(marker().visible());
    ASSERT_EQ(processor->queue().size(), 1u);
    EXPECT_EQ(processor->queue().front().touchID, 1);
    EXPECT_EQ(processor->queue().front().phase, TouchPhase::HOVER);
    EXPECT_EQ(processor->queue().front().globalX, 380);
    EXPECT_EQ(processor->queue().front().globalY, 220);
    processor->advanceTime(FRAME);

    // With shift the centre travels with the mouse.
    key(KeyboardEvent::KEY_DOWN, 16);
    // The mouse moves by (10, 5) and both the second finger and the centre move by the same
    // amount: (380, 220) becomes (390, 225) and the centre (250, 165).
    frame({{0, TouchPhase::HOVER, 110, 105}});
    ASSERT_NE(mock(), nullptr);
    EXPECT_EQ(mock()->globalX(), 390);
    EXPECT_EQ(mock()->globalY(), 225);
    EXPECT_EQ(marker().realX(), 110);
    EXPECT_EQ(marker().mockY(), 225);

    // Without shift it mirrors through the (moved) centre (250, 165).
    key(KeyboardEvent::KEY_UP, 16);
    // Mirrored through that centre: 2 × 250 - 120 = 380 and 2 × 165 - 105 = 225.
    frame({{0, TouchPhase::HOVER, 120, 105}});
    EXPECT_EQ(mock()->globalX(), 380);
    EXPECT_EQ(mock()->globalY(), 225);
}

TEST_F(SimulatedMultitouchTest, SimulatedTouchHasThePressureAndSizeOfTheMouse) {
    key(KeyboardEvent::KEY_DOWN, 17);
    // With ctrl down, queuing the mouse report also queues the one for the second finger. The ids
    // differ, so one pass takes both and listeners see two fingers in one event.
    frame({{0, TouchPhase::BEGAN, 100, 100}});
    ASSERT_NE(mock(), nullptr);
    EXPECT_EQ(mock()->phase(), TouchPhase::BEGAN);
    EXPECT_EQ(mock()->pressure(), 1.0);
    EXPECT_EQ(mock()->width(), 1.0);
    EXPECT_EQ(mock()->height(), 1.0);
    // Both fingers, one pass.
    EXPECT_EQ(processor->passes, 1);
}

// A finger that appears while the button is held must start with began, since a moved or
// stationary touch with no beginning would have no target. A hovering mouse gives a hovering
// second finger.
TEST_F(SimulatedMultitouchTest, CtrlPressedWhileTheButtonIsHeldBringsTheSecondFingerDown) {
    struct Case {
        std::string_view mousePhase;
        std::string_view expected;
    };
    const Case kCases[] = {
        {TouchPhase::MOVED, TouchPhase::BEGAN},
        {TouchPhase::BEGAN, TouchPhase::BEGAN},  // stationary when ctrl comes
        {TouchPhase::HOVER, TouchPhase::HOVER},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mousePhase);
        frame({{0, c.mousePhase, 100, 100}});
        key(KeyboardEvent::KEY_DOWN, 15);
        ASSERT_EQ(processor->queue().size(), 1u);
        EXPECT_EQ(processor->queue().front().phase, c.expected);
        processor->advanceTime(FRAME);
        // Clears up for the next case: releasing ctrl lifts the second finger, the frame removes
        // it, and the last report ends the mouse touch.
        key(KeyboardEvent::KEY_UP, 15);
        processor->advanceTime(FRAME);
        frame({{0, TouchPhase::ENDED, 100, 100}});
    }
}

TEST_F(SimulatedMultitouchTest, CtrlReleasedEndsTheSecondFingerWhereItIs) {
    key(KeyboardEvent::KEY_DOWN, 17);
    frame({{0, TouchPhase::BEGAN, 100, 100}});
    frame({{0, TouchPhase::MOVED, 120, 100}});
    // The mouse at (120, 100) puts the second finger at 480 - 120 = 360 and 320 - 100 = 220.
    // Releasing ctrl queues its end at that same point, so the finger does not jump as it lifts.
    EXPECT_EQ(mock()->globalX(), 360);
    key(KeyboardEvent::KEY_UP, 17);
    EXPECT_FALSE(marker().visible());
    ASSERT_EQ(processor->queue().size(), 1u);
    EXPECT_EQ(processor->queue().front().phase, TouchPhase::ENDED);
    EXPECT_EQ(processor->queue().front().globalX, 360);
    EXPECT_EQ(processor->queue().front().globalY, 220);
    processor->advanceTime(FRAME);
    EXPECT_EQ(mock(), nullptr);
    // The mouse goes on, alone.
    frame({{0, TouchPhase::MOVED, 130, 100}});
    EXPECT_EQ(processor->currentTouches().size(), 1u);
    EXPECT_EQ(processor->getCurrentTouch(0)->phase(), TouchPhase::MOVED);
}

// Ctrl can go up when touch 1 never existed or has already ended with the mouse. An ended report
// in either case would create a touch just to remove it.
TEST_F(SimulatedMultitouchTest, CtrlReleasedWithoutALiveSecondFingerQueuesNothing) {
    key(KeyboardEvent::KEY_DOWN, 17);  // no mouse yet: nothing to mirror
    EXPECT_TRUE(processor->queue().empty());
    key(KeyboardEvent::KEY_UP, 17);
    EXPECT_TRUE(processor->queue().empty());

    key(KeyboardEvent::KEY_DOWN, 17);
    frame({{0, TouchPhase::BEGAN, 100, 100}});
    frame({{0, TouchPhase::ENDED, 100, 100}});  // both fingers end
    key(KeyboardEvent::KEY_UP, 17);
    EXPECT_TRUE(processor->queue().empty());
}

TEST_F(SimulatedMultitouchTest, WithoutSimulationCtrlMirrorsNothing) {
    processor->setSimulateMultitouch(false);
    key(KeyboardEvent::KEY_DOWN, 17);
    frame({{0, TouchPhase::BEGAN, 100, 100}});
    EXPECT_EQ(mock(), nullptr);
    // The flag follows the key even with simulation off, because touch events report ctrl to their
    // listeners.
    EXPECT_TRUE(processor->lastCtrl);  // still tracked
}

// The stage outlives the processor here, so the marker has to be taken off by dispose itself,
// which also switches simulation off.
TEST_F(SimulatedMultitouchTest, DisposeTakesTheMarkerOffTheStage) {
    processor->dispose();
    EXPECT_EQ(scene.stage->numChildren(), 1);
    EXPECT_FALSE(processor->simulateMultitouch());
}

}  // namespace
}  // namespace engine
