/*
 * Checks the stage without looking at any pixels: which points it hits, which writes it refuses
 * and how enter-frame events reach display objects. The fixture's engine is not started, so the
 * tests drive time themselves through advanceTime(), and logging listeners record who was called,
 * in what order and with what time. An object receives the broadcast through a registration with
 * the stage, made when a listener is added on the stage or when an object that has one joins it.
 * The last two tests skip the fixture because they depend on when an engine is current.
 */
#include "engine/display/Stage.h"

#include "engine/display/Sprite.h"
#include "engine/errors/IllegalOperationError.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "support/EngineHarness.h"
#include "support/TestBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using lumiva_test::TestBox;
using platform::Point;

using Log = std::vector<std::string>;

// The stage of a current engine object (400 × 300, colour 0x336699), not started.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::EngineHarness::Options options;
        options.width = 400;
        options.height = 300;
        options.color = 0x336699;
        // Nothing here draws, so there is no need to wait for a rendering context. Together with
        // start = false this leaves the calls to advanceTime() as the source of the logged events.
        options.waitForContext = false;
        options.start = false;
        harness = std::make_unique<test_support::EngineHarness>(options);
        stage = harness->engine().stage();
    }
    void TearDown() override {
        // Let go first, so the fixture holds no reference to the stage while the engine is torn
        // down.
        stage.reset();
        harness.reset();
    }

    std::unique_ptr<test_support::EngineHarness> harness;

    // Logs "<name> <passed time>" for each enter-frame event the object gets.
    EventListenerPtr frameLogger(const std::string& name) {
        // The name is captured by value because the listener outlives this call. The passed time
        // also arrives as the event's data and must hold a double, or any_cast throws.
        return makeListener([this, name](EnterFrameEvent& e, const std::any& data) {
            // Four characters are kept, so 0.5 is logged as "0.50". If event and data disagree, "
            // mismatch" is appended and the log comparison fails.
            log.push_back(name + " " + std::to_string(std::any_cast<double>(data)).substr(0, 4) +
                          (e.passedTime() == std::any_cast<double>(data) ? "" : " mismatch"));
        });
    }

    std::shared_ptr<Stage> stage;
    Log log;
};

TEST_F(StageFixture, HitTestCoversTheStageAreaWithEdgesInside) {
    struct Case {
        Point point;
        bool hitsStage;
    };
    // All four edges count as inside: (400, 300) still hits and 300.1 does not. A sprite's clip
    // rectangle, in contrast, leaves out its right and bottom edges.
    const Case cases[] = {
        {{0, 0}, true}, {{400, 300}, true}, {{-0.1, 0}, false}, {{0, 300.1}, false}, {{200, 150}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(stage->hitTest(c.point), c.hitsStage ? stage.get() : nullptr);
    }

    auto child = std::make_shared<TestBox>(50, 50);
    stage->addChild(child);
    EXPECT_EQ(stage->hitTest(Point(10, 10), true), child.get());

    stage->setTouchable(false);
    // With the flag set, an untouchable stage hides its children as well. Without it, touchability
    // is ignored and the same point finds the child.
    EXPECT_EQ(stage->hitTest(Point(10, 10), true), nullptr);
    EXPECT_EQ(stage->hitTest(Point(10, 10)), child.get());
    EXPECT_EQ(stage->hitTest(Point(100, 100)), stage.get());

    // The size only changes what counts as inside.
    stage->setStageWidth(100);
    EXPECT_EQ(stage->hitTest(Point(150, 10)), nullptr);
    EXPECT_EQ(stage->stageWidth(), 100);
}

TEST_F(StageFixture, RefusesTransformsAndFilters) {
    struct Case {
        const char* name;
        // The write is stored as a function so that it runs, and throws, inside the try block
        // below.
        std::function<void()> write;
        const char* message;
    };
    // The filter row shows that even null is refused, and the last row that a write by property
    // name meets the same check as the setter.
    const Case cases[] = {
        {"width", [&] { stage->setWidth(10); }, "Cannot set width of stage"},
        {"height", [&] { stage->setHeight(10); }, "Cannot set height of stage"},
        {"x", [&] { stage->setX(10); }, "Cannot set x-coordinate of stage"},
        {"y", [&] { stage->setY(10); }, "Cannot set y-coordinate of stage"},
        {"scaleX", [&] { stage->setScaleX(2); }, "Cannot scale stage"},
        {"scaleY", [&] { stage->setScaleY(2); }, "Cannot scale stage"},
        {"rotation", [&] { stage->setRotation(1); }, "Cannot rotate stage"},
        {"skewX", [&] { stage->setSkewX(1); }, "Cannot skew stage"},
        {"skewY", [&] { stage->setSkewY(1); }, "Cannot skew stage"},
        {"filter", [&] { stage->setFilter(nullptr); }, "Cannot add filter to stage. Add it to 'root' instead!"},
        {"x by name", [&] { stage->setProperty("x", 3); }, "Cannot set x-coordinate of stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            // Reached only when the write did not throw. FAIL() returns from the test instead of
            // throwing, so the catch below does not swallow it.
            FAIL() << "expected IllegalOperationError";
        } catch (const IllegalOperationError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused write must leave the matrix at its default; the exception alone would not show
        // that.
        EXPECT_EQ(stage->transformationMatrix(), platform::Matrix());
    }
    // Pivot and alpha stay writable.
    stage->setAlpha(0.5);
    EXPECT_EQ(stage->alpha(), 0.5);
}

TEST_F(StageFixture, EnterFrameFollowsListenersAndStageMembership) {
    auto box = std::make_shared<TestBox>(1, 1);
    auto listener = frameLogger("box");

    // Off the stage: a listener alone does not register.
    box->addEventListener(Event::ENTER_FRAME, listener);
    stage->advanceTime(0.25);
    EXPECT_TRUE(log.empty());

    stage->addChild(box);
    stage->advanceTime(0.5);
    EXPECT_EQ(log, Log({"box 0.50"}));

    stage->removeChild(box.get());
    stage->advanceTime(0.5);
    // The listener is still on the box, but leaving the stage ended its registration, so nothing
    // new is logged.
    EXPECT_EQ(log.size(), 1u);

    stage->addChild(box);
    box->removeEventListener(Event::ENTER_FRAME, listener);
    stage->advanceTime(0.5);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(stage->numEnterFrameListeners(), 0);

    // Registered on the stage: from the next broadcast on.
    box->addEventListener(Event::ENTER_FRAME, listener);
    // The registration exists as soon as the listener is added, without waiting for a frame.
    EXPECT_EQ(stage->numEnterFrameListeners(), 1);
    stage->advanceTime(0.75);
    EXPECT_EQ(log, Log({"box 0.50", "box 0.75"}));

    // Removing all listeners unregisters too.
    box->removeEventListeners();
    EXPECT_EQ(stage->numEnterFrameListeners(), 0);
}

TEST_F(StageFixture, SubtreeAddedToStageRegistersItsListeners) {
    auto layer = std::make_shared<Sprite>();
    auto inner = std::make_shared<Sprite>();
    auto box = std::make_shared<TestBox>(1, 1);
    inner->addChild(box);
    layer->addChild(inner);
    box->addEventListener(Event::ENTER_FRAME, frameLogger("box"));
    layer->addEventListener(Event::ENTER_FRAME, frameLogger("layer"));

    stage->addChild(layer);
    stage->advanceTime(0.25);
    // The box got its listener first, yet the layer is called first: joining the stage registers a
    // subtree from the parent down, whatever the order in which listeners were added.
    EXPECT_EQ(log, Log({"layer 0.25", "box 0.25"}));

    stage->removeChild(layer.get());
    // Removing the top of the subtree also ends the registration of the box two levels below.
    EXPECT_EQ(stage->numEnterFrameListeners(), 0);
}

TEST_F(StageFixture, ChangesDuringTheBroadcastTakeEffectNextFrame) {
    auto first = std::make_shared<TestBox>(1, 1);
    auto second = std::make_shared<TestBox>(1, 1);
    auto late = std::make_shared<TestBox>(1, 1);
    stage->addChild(first);
    stage->addChild(second);
    stage->addChild(late);
    second->addEventListener(Event::ENTER_FRAME, frameLogger("second"));
    bool once = false;
    first->addEventListener(Event::ENTER_FRAME, makeListener([&] {
        log.push_back("first");
        // Later frames only log, so the changes below happen once.
        if (once) return;
        once = true;
        // The broadcast works on the registrations it started with: second still hears this frame
        // although it is removed here, and late waits for the next one.
        stage->removeChild(second.get());
        late->addEventListener(Event::ENTER_FRAME, frameLogger("late"));
    }));
    // Order of registration decides the order of the broadcast.
    stage->removeChild(first.get());
    // second got its listener before first, so it was registered earlier. Taking both off and
    // adding them again puts first ahead; otherwise second would already have been called when
    // first removes it, and the test would show nothing.
    stage->addChild(first);
    stage->removeChild(second.get());
    stage->addChild(second);

    stage->advanceTime(0.25);
    EXPECT_EQ(log, Log({"first", "second 0.25"}));
    stage->advanceTime(0.25);
    EXPECT_EQ(log, Log({"first", "second 0.25", "first", "late 0.25"}));
}

TEST_F(StageFixture, AnObjectRegisteredTwiceGetsTheEventTwice) {
    auto box = std::make_shared<TestBox>(1, 1);
    box->addEventListener(Event::ENTER_FRAME, frameLogger("box"));
    // The box is not on the stage, so adding its listener registered nothing and these two calls
    // are its only registrations.
    stage->addEnterFrameListener(*box);
    stage->addEnterFrameListener(*box);
    stage->advanceTime(0.25);
    EXPECT_EQ(log, Log({"box 0.25", "box 0.25"}));
    stage->removeEnterFrameListener(*box);
    stage->advanceTime(0.25);
    // One removal takes away one registration, not both: two events in the first frame and one in
    // the second.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(StageFixture, ARegistrationWhoseObjectIsGoneIsSkipped) {
    {
        // The box dies at the end of this block while still registered, which shows that a
        // registration does not keep its object alive.
        auto box = std::make_shared<TestBox>(1, 1);
        box->addEventListener(Event::ENTER_FRAME, frameLogger("box"));
        stage->addEnterFrameListener(*box);
    }
    auto other = std::make_shared<TestBox>(1, 1);
    other->addEventListener(Event::ENTER_FRAME, frameLogger("other"));
    stage->addEnterFrameListener(*other);
    stage->advanceTime(0.25);
    EXPECT_EQ(log, Log({"other 0.25"}));
    // Removing the new object takes its own registration, not the stale one.
    stage->removeEnterFrameListener(*other);
    stage->advanceTime(0.25);
    EXPECT_EQ(log.size(), 1u);
}

// With no engine (no current stage) enter-frame registration, removal and
// disposal still work, and the disposed stage keeps no enter-frame listener.
TEST(StageWithoutEngine, EnterFrameListenersAndDisposeNeedNoCurrentStage) {
    // Guards the precondition: an engine left current by an earlier test would make this one pass
    // for the wrong reason.
    ASSERT_EQ(Engine::current(), nullptr);
    auto stage = std::make_shared<Stage>(100, 100);
    auto box = std::make_shared<TestBox>(1, 1);
    stage->addChild(box);
    auto listener = makeListener([] {});
    box->addEventListener(Event::ENTER_FRAME, listener);
    box->removeEventListener(Event::ENTER_FRAME, listener);
    box->addEventListener(Event::ENTER_FRAME, listener);
    // Leaving and rejoining with the listener still attached runs unregistration and registration
    // through the tree as well, and leaves the box registered when it is disposed.
    stage->removeChild(box.get());
    stage->addChild(box);
    box->dispose();
    stage->dispose();
    EXPECT_EQ(stage->numEnterFrameListeners(), 0);
}

TEST(StageWithoutEngine, DisposedEngineIsNoLongerCurrent) {
    test_support::EngineHarness::Options options;
    options.waitForContext = false;
    options.start = false;
    test_support::EngineHarness harness(options);
    ASSERT_EQ(Engine::current(), &harness.engine());
    // Disposed while the harness is still alive, so the change comes from dispose() and not from
    // destruction.
    harness.engine().dispose();
    EXPECT_EQ(Engine::current(), nullptr);
}

}  // namespace
}  // namespace engine
