/*
 * Checks how a touch event answers questions about its touches and how it is delivered along the
 * display tree. In the scene, a and b sit under a parent on the stage, and a, b and the parent log
 * what they hear. Queries filter by target, where an ancestor counts as touched, and by phase or
 * id, and must follow later changes to the list or its touches. Delivery goes through
 * Touch::dispatchEvent, and one event may be sent along several chains in turn, remembering
 * between them whom it has visited and whether it was stopped.
 */
#include "engine/events/TouchEvent.h"

#include "engine/events/TouchPhase.h"
#include "support/TouchScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using lumiva_test::TouchScene;
using Log = std::vector<std::string>;

// A null target is allowed and gives a touch that is on no object.
std::shared_ptr<Touch> makeTouch(std::int32_t id, std::string_view phase, const std::shared_ptr<DisplayObject>& target,
                                 double timestamp = 0.0) {
    auto touch = std::make_shared<Touch>(id);
    touch->setPhase(phase);
    touch->setTarget(target);
    touch->setTimestamp(timestamp);
    return touch;
}

// Each test gets a new scene, so listeners and log lines do not carry over.
class TouchEventTest : public ::testing::Test {
protected:
    TouchScene scene;
};

// A long list (a burst of fingers) is answered from the touches filed by
// object; the answers must be the walk's, also after the list or a chain
// changed under the event.
TEST_F(TouchEventTest, ALongListAnswersAsTheWalkDoesAsItChanges) {
    // The event receives a read-only view of this list, while the test keeps the writable pointer
    // and changes the contents under it.
    auto live = std::make_shared<TouchList>();
    const std::shared_ptr<DisplayObject> targets[] = {scene.a, scene.b, scene.parent};
    const std::string_view phases[] = {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED};
    // Five ids in a row go to a, b, parent, a, b, and the phase repeats every three, so targets
    // and phases mix. Id 7, for example, has 7 % 5 = 2 and starts on the parent.
    for (std::int32_t id = 0; id < 300; ++id) live->push_back(makeTouch(id, phases[id % 3], targets[id % 5 % 3]));
    TouchEvent event(TouchEvent::TOUCH, std::shared_ptr<const TouchList>(live));
    // The reference answer, worked out afresh from the live list on each call. Ids are gathered in
    // list order, so the event has to keep that order too.
    const auto walked = [&](const DisplayObject* target, std::optional<std::string_view> phase) {
        std::vector<std::int32_t> ids;
        for (const auto& t : *live)
            if (t->isTouching(target) && (!phase || t->phase() == *phase)) ids.push_back(t->id());
        return ids;
    };
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const DisplayObject* target : {static_cast<const DisplayObject*>(scene.a.get()),
                                            static_cast<const DisplayObject*>(scene.b.get()),
                                            static_cast<const DisplayObject*>(scene.parent.get()),
                                            static_cast<const DisplayObject*>(scene.stage.get())}) {
            for (std::optional<std::string_view> phase :
                 {std::optional<std::string_view>(), std::optional<std::string_view>(TouchPhase::MOVED)}) {
                std::vector<std::int32_t> ids;
                for (const auto& t : event.getTouches(target, phase)) ids.push_back(t->id());
                EXPECT_EQ(ids, walked(target, phase));
            }
        }
        const std::vector<std::int32_t> onB = walked(scene.b.get(), std::nullopt);
        // 207 % 5 = 2 puts this touch on the parent. A touch on an ancestor is not a touch on b,
        // so the lookup has to give null.
        EXPECT_EQ(event.getTouch(scene.b.get(), std::nullopt, 207) != nullptr,
                  std::find(onB.begin(), onB.end(), 207) != onB.end());
    };
    check("as made");
    (*live)[7]->setTarget(scene.b);    // a chain changes
    (*live)[8]->setTarget(nullptr);
    (*live)[9]->setPhase(TouchPhase::MOVED);
    // Touch 7 went from the parent to b, 8 lost its target and 9 turned from began to moved. The
    // list has the same length and the same pointers as before, so neither can reveal that the
    // answers changed.
    check("after chains changed");
    live->push_back(makeTouch(300, TouchPhase::MOVED, scene.a));  // the list grows
    check("after a touch was added");
    // Positions shift by 100 and the list shrinks from 301 to 201 touches, then gains one.
    // Anything remembered by position would now point at the wrong touch.
    live->erase(live->begin(), live->begin() + 100);
    live->push_back(makeTouch(301, TouchPhase::BEGAN, scene.b));
    check("after touches were removed");
}

TEST_F(TouchEventTest, GetTouchesByTargetAndPhase) {
    const TouchList touches = {makeTouch(0, TouchPhase::HOVER, scene.a), makeTouch(2, TouchPhase::BEGAN, scene.a),
                               makeTouch(3, TouchPhase::MOVED, scene.b)};
    TouchEvent event(TouchEvent::TOUCH, touches);
    struct Case {
        const char* name;
        DisplayObject* target;
        std::optional<std::string_view> phase;
        std::vector<std::int32_t> ids;
    };
    const Case kCases[] = {
        {"a", scene.a.get(), std::nullopt, {0, 2}},
        {"a began", scene.a.get(), TouchPhase::BEGAN, {2}},
        {"parent (an ancestor)", scene.parent.get(), std::nullopt, {0, 2, 3}},
        {"parent moved", scene.parent.get(), TouchPhase::MOVED, {3}},
        {"b ended", scene.b.get(), TouchPhase::ENDED, {}},
        {"null", nullptr, std::nullopt, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> ids;
        for (const auto& t : event.getTouches(c.target, c.phase)) ids.push_back(t->id());
        EXPECT_EQ(ids, c.ids);
    }

    // A given list is appended to.
    TouchList result = {touches[2]};
    // The list is not cleared first: touch 3 stays in front and touch 2 is added behind it. The
    // returned reference is the caller's own list.
    TouchList& returned = event.getTouches(scene.a.get(), TouchPhase::BEGAN, result);
    EXPECT_EQ(&returned, &result);
    EXPECT_EQ(result, (TouchList{touches[2], touches[1]}));
}

TEST_F(TouchEventTest, GetTouchPicksTheFirstOrTheOneWithTheId) {
    const TouchList touches = {makeTouch(0, TouchPhase::BEGAN, scene.a), makeTouch(1, TouchPhase::MOVED, scene.a)};
    TouchEvent event(TouchEvent::TOUCH, touches);
    EXPECT_EQ(event.getTouch(scene.a.get()), touches[0]);
    // The id is matched on top of the target, and an id that is not in the list gives null instead
    // of falling back to the first touch.
    EXPECT_EQ(event.getTouch(scene.a.get(), std::nullopt, 1), touches[1]);
    EXPECT_EQ(event.getTouch(scene.a.get(), std::nullopt, 5), nullptr);
    EXPECT_EQ(event.getTouch(scene.parent.get(), TouchPhase::MOVED), touches[1]);
    EXPECT_EQ(event.getTouch(scene.b.get()), nullptr);
}

TEST_F(TouchEventTest, InteractsWithUnlessEveryTouchEnded) {
    auto hover = makeTouch(0, TouchPhase::HOVER, scene.a);
    auto ended = makeTouch(2, TouchPhase::ENDED, scene.b);
    TouchEvent event(TouchEvent::TOUCH, TouchList{hover, ended});
    // A hovering touch counts as interaction; ended is the one phase here that does not. The
    // parent is judged by the touches on both children.
    EXPECT_TRUE(event.interactsWith(scene.a.get()));
    EXPECT_FALSE(event.interactsWith(scene.b.get()));
    EXPECT_TRUE(event.interactsWith(scene.parent.get()));
    // The event shares the touch, so a phase changed after construction alters the answer.
    hover->setPhase(TouchPhase::ENDED);
    EXPECT_FALSE(event.interactsWith(scene.parent.get()));
}

TEST_F(TouchEventTest, TimestampIsTheLatestOfItsTouches) {
    // With no touches to take a time from, whether the list is empty or null, the answer is -1.
    EXPECT_EQ(TouchEvent(TouchEvent::TOUCH, TouchList{}).timestamp(), -1.0);
    EXPECT_EQ(TouchEvent(TouchEvent::TOUCH, std::shared_ptr<const TouchList>()).timestamp(), -1.0);
    // The latest time stands in the middle, so taking the first or the last touch would give a
    // wrong answer.
    TouchEvent event(TouchEvent::TOUCH,
                     TouchList{makeTouch(0, TouchPhase::BEGAN, scene.a, 2.0), makeTouch(1, TouchPhase::BEGAN, scene.a, 3.0),
                               makeTouch(2, TouchPhase::BEGAN, scene.a, 1.0)});
    EXPECT_EQ(event.timestamp(), 3.0);
    EXPECT_EQ(event.touches().size(), 3u);
    EXPECT_EQ(event.toString(), R"([TouchEvent type="touch" bubbles=true])");
}

TEST_F(TouchEventTest, SharedListIsSeenAsItChanges) {
    auto list = std::make_shared<TouchList>();
    TouchEvent event(TouchEvent::TOUCH, std::shared_ptr<const TouchList>(list));
    list->push_back(makeTouch(0, TouchPhase::BEGAN, scene.a));
    EXPECT_EQ(event.touches().size(), 1u);
    EXPECT_NE(event.getTouch(scene.a.get()), nullptr);
}

TEST_F(TouchEventTest, WithoutBubblingOnlyTheTargetHearsIt) {
    auto touch = makeTouch(2, TouchPhase::BEGAN, scene.a);
    TouchEvent event(TouchEvent::TOUCH, TouchList{touch}, false, false, false);
    touch->dispatchEvent(event);
    // The parent listens as well, so its absence from the log shows that the event did not climb.
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began"}));
    EXPECT_EQ(event.target(), nullptr);  // restored after the delivery
}

TEST_F(TouchEventTest, EachObjectHearsAnEventOnceAcrossChains) {
    auto onA = makeTouch(2, TouchPhase::BEGAN, scene.a);
    auto onB = makeTouch(3, TouchPhase::BEGAN, scene.b);
    TouchEvent event(TouchEvent::TOUCH, TouchList{onA, onB});
    std::vector<DisplayObject*> targets;
    scene.parent->addEventListener(TouchEvent::TOUCH,
                                   makeListener([&](TouchEvent& e) { targets.push_back(static_cast<DisplayObject*>(e.target())); }));
    // This chain reaches a and then the parent, whose line already lists touch 3 because it
    // reports the event's touches on it, not those of the chain.
    onA->dispatchEvent(event);
    // Only b is new on this chain; the parent has been visited and is skipped. The third dispatch
    // finds nobody left to tell.
    onB->dispatchEvent(event);
    onA->dispatchEvent(event);
    EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began", "parent: 2:began 3:began", "b: 3:began"}));
    // The parent heard the event once, on the chain that began at a, so a is the one target it
    // saw.
    EXPECT_EQ(targets, (std::vector<DisplayObject*>{scene.a.get()}));
}

TEST_F(TouchEventTest, StopPropagationCarriesOverToLaterChains) {
    auto onA = makeTouch(2, TouchPhase::BEGAN, scene.a);
    auto onB = makeTouch(3, TouchPhase::BEGAN, scene.b);
    scene.a->addEventListener(TouchEvent::TOUCH, makeListener([](TouchEvent& e) { e.stopPropagation(); }));

    // b has listeners: they run, and the parent hears nothing.
    {
        TouchEvent event(TouchEvent::TOUCH, TouchList{onA, onB});
        onA->dispatchEvent(event);
        onB->dispatchEvent(event);
        EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began", "b: 3:began"}));
    }
    // b without listeners: the walk goes on to the parent and stops there.
    scene.b->removeEventListeners(TouchEvent::TOUCH);
    // A listener on the stage makes it visible if the walk went past the parent.
    scene.listen(*scene.stage, "stage");
    {
        // A new event is needed: the one before has already been stopped and remembers the objects
        // it visited.
        TouchEvent event(TouchEvent::TOUCH, TouchList{onA, onB});
        onA->dispatchEvent(event);
        onB->dispatchEvent(event);
        // The stop made on a's chain takes effect after the first object that has listeners. With
        // b silent that is the parent, which is still called before the walk ends.
        EXPECT_EQ(scene.takeLog(), (Log{"a: 2:began", "parent: 2:began 3:began"}));
    }
}

TEST_F(TouchEventTest, TouchWithoutTargetDispatchesNothing) {
    auto touch = makeTouch(2, TouchPhase::BEGAN, nullptr);
    TouchEvent event(TouchEvent::TOUCH, TouchList{touch});
    touch->dispatchEvent(event);
    // An empty chain, passed in directly, has to be as harmless as a touch without a target.
    event.dispatch({});
    EXPECT_TRUE(scene.takeLog().empty());
}

}  // namespace
}  // namespace engine
