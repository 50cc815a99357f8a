/*
 * Exercises how an event travels from a dispatcher to its listeners, and what survives when
 * listeners interfere on the way. Listeners are filed by type and told apart by pointer; a
 * dispatch walks the list as it stood on arrival at that object. Bubbling events follow a chain of
 * parents collected before the first listener runs. Events and chains come from pools that outlive
 * a single test, so pool tests compare counts with an earlier reading or bring the pool to a known
 * size first.
 */
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/ResizeEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// Stands in for a display object: bubbles along a parent link it owns.
class Node : public EventDispatcher {
public:
    explicit Node(std::string name) : name(std::move(name)) {}
    // A plain pointer that keeps nothing alive: a parent has to outlive the dispatches of its
    // children. Tests may change it at any moment, even from inside a listener.
    Node* parent = nullptr;
    std::string name;

protected:
    bool isDisplayObject() const override { return true; }
    // Null at the topmost node, which ends the chain.
    EventDispatcher* bubbleParent() const override { return parent; }
};

using Log = std::vector<std::string>;

// Makes a new listener on each call, so a test that wants to add it twice or remove it must keep
// the returned pointer. The log is captured by reference and has to outlive the dispatches; the
// text is kept by value.
EventListenerPtr logging(Log& log, std::string text) {
    return makeListener([&log, text] { log.push_back(text); });
}

TEST(EventDispatcher, DuplicateAddCallsOnceAndOneRemoveRemoves) {
    EventDispatcher dispatcher;
    Log log;
    auto a = logging(log, "a");
    dispatcher.addEventListener("x", a);
    // Same pointer and same type, so this add changes nothing, and the one removal below is enough
    // to silence it.
    dispatcher.addEventListener("x", a);
    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(log, Log({"a"}));
    dispatcher.removeEventListener("x", a);
    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(log, Log({"a"}));
    EXPECT_FALSE(dispatcher.hasEventListener("x"));
}

TEST(EventDispatcher, ChangesDuringDispatchFollowTheWalkedList) {
    EventDispatcher dispatcher;
    Log log;
    auto later = logging(log, "later");
    auto added = logging(log, "added");
    // Both changes hit the very list being walked. The removal must not make the walk skip
    // `later`, and the addition must not lengthen it.
    auto first = makeListener([&] {
        log.push_back("first");
        dispatcher.removeEventListener("x", later);
        dispatcher.addEventListener("x", added);
    });
    dispatcher.addEventListener("x", first);
    dispatcher.addEventListener("x", later);

    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(log, Log({"first", "later"}));  // removed one still runs, added one waits
    log.clear();
    // The list now holds `first` and `added`. Taking `first` out keeps it from changing the list
    // again, so the second dispatch shows just what the first one left behind.
    dispatcher.removeEventListener("x", first);
    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(log, Log({"added"}));
}

// Here nothing is removed before the add, so the addition alone must be enough to leave the
// current walk untouched.
TEST(EventDispatcher, AddDuringDispatchWithoutRemovalIsCalledNextTime) {
    EventDispatcher dispatcher;
    Log log;
    auto added = logging(log, "added");
    auto first = makeListener([&] {
        log.push_back("first");
        dispatcher.addEventListener("x", added);
    });
    dispatcher.addEventListener("x", first);
    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(log, Log({"first"}));
    // `first` adds `added` again during this dispatch; being a duplicate it has no effect, and it
    // is called once.
    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(log, Log({"first", "first", "added"}));
}

TEST(EventDispatcher, RemoveAllWithOrWithoutType) {
    for (std::string_view all : {std::string_view(), std::string_view("")}) {
        EventDispatcher dispatcher;
        Log log;
        dispatcher.addEventListener("x", logging(log, "x"));
        dispatcher.addEventListener("y", logging(log, "y"));
        dispatcher.removeEventListeners(all);
        EXPECT_FALSE(dispatcher.hasEventListener("x"));
        EXPECT_FALSE(dispatcher.hasEventListener("y"));
    }
    EventDispatcher dispatcher;
    Log log;
    dispatcher.addEventListener("x", logging(log, "x"));
    dispatcher.addEventListener("y", logging(log, "y"));
    // Naming a type clears that type's list alone, so y keeps its listener.
    dispatcher.removeEventListeners("x");
    EXPECT_FALSE(dispatcher.hasEventListener("x"));
    EXPECT_TRUE(dispatcher.hasEventListener("y"));
}

TEST(EventDispatcher, EmptiedTypeStillGatesDispatchEventButNotDispatchEventWith) {
    EventDispatcher dispatcher;
    Log log;
    Event untouched("x");
    dispatcher.dispatchEvent(untouched);
    EXPECT_EQ(untouched.target(), nullptr);  // no entry: returns at once

    auto a = logging(log, "a");
    dispatcher.addEventListener("x", a);
    dispatcher.removeEventListener("x", a);
    EXPECT_FALSE(dispatcher.hasEventListener("x"));
    Event event("x");
    dispatcher.dispatchEvent(event);
    // Removing the last listener leaves an empty entry for the type. That is enough for
    // dispatchEvent to go ahead and set the target, although nobody is called and hasEventListener
    // answers false.
    EXPECT_EQ(event.target(), &dispatcher);

    // Other tests may have left events in the pool, so the count is compared with this reading and
    // not with a fixed number.
    const std::size_t pooled = Event::poolSize();
    dispatcher.dispatchEventWith("x");
    EXPECT_EQ(Event::poolSize(), pooled);
}

TEST(EventDispatcher, DispatchEventWithWithoutListenerTakesNoPooledEvent) {
    // Puts at least one event in the pool, so that one taken and not given back would show as a
    // lower count.
    Event::toPool(std::make_unique<Event>("spare"));
    const std::size_t pooled = Event::poolSize();
    EventDispatcher dispatcher;
    dispatcher.dispatchEventWith("nobody");
    EXPECT_EQ(Event::poolSize(), pooled);
}

// A listener may take nothing, the event, or the event and its data. The event parameter may be a
// derived class, as long as the dispatched event really is one.
TEST(EventDispatcher, ListenerArities) {
    EventDispatcher dispatcher;
    double seen = -1;
    std::string type;
    int calls = 0;
    auto zero = makeListener([&] { ++calls; });
    auto one = makeListener([&](Event& e) { type = e.type(); });
    auto two = makeListener([&](EnterFrameEvent& e, const std::any& data) {
        // any_cast needs the exact type: the passed time has to be stored as a double, and a float
        // would throw here.
        seen = std::any_cast<double>(data);
        EXPECT_DOUBLE_EQ(e.passedTime(), seen);
    });
    for (const auto& l : {zero, one, two}) dispatcher.addEventListener(EnterFrameEvent::ENTER_FRAME, l);
    EnterFrameEvent frame(EnterFrameEvent::ENTER_FRAME, 0.25);
    dispatcher.dispatchEvent(frame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(type, "enterFrame");
    EXPECT_DOUBLE_EQ(seen, 0.25);
}

// The name is more than a label: "none" makes the listener return before stopping anything. For
// the other cases `immediate` picks which stop method is called.
struct StopCase {
    const char* name;
    bool immediate;
    std::vector<std::string> expected;
};

TEST(EventDispatcher, BubblingStops) {
    const StopCase cases[] = {
        {"none", false, {"child", "parent1", "parent2", "grand"}},
        {"stopPropagation", false, {"child", "parent1", "parent2"}},
        {"stopImmediatePropagation", true, {"child", "parent1"}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node grand("grand"), parent("parent"), child("child");
        parent.parent = &grand;
        child.parent = &parent;
        Log log;
        child.addEventListener("b", logging(log, "child"));
        parent.addEventListener("b", makeListener([&, c](Event& e) {
                                    log.push_back("parent1");
                                    if (std::string(c.name) == "none") return;
                                    if (c.immediate)
                                        e.stopImmediatePropagation();
                                    else
                                        e.stopPropagation();
                                }));
        // Added after the stopping listener on the same node, so it tells the two stops apart:
        // stopPropagation still lets it run, stopImmediatePropagation does not. Neither lets the
        // event reach `grand`.
        parent.addEventListener("b", logging(log, "parent2"));
        grand.addEventListener("b", logging(log, "grand"));
        Event event("b", true);
        child.dispatchEvent(event);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(event.target(), &child);
    }
}

// The objects in the chain are fixed at the start, but each one's listeners are looked up when the
// event gets there. So `other` hears nothing although it is the child's parent by then, while a
// listener added to `grand` on the way is still called.
TEST(EventDispatcher, BubblingChainIsFixedBeforeListenersRun) {
    Node grand("grand"), parent("parent"), child("child"), other("other");
    parent.parent = &grand;
    child.parent = &parent;
    Log log;
    child.addEventListener("b", makeListener([&](Event& e) {
                               log.push_back("child");
                               EXPECT_EQ(e.currentTarget(), &child);
                               child.parent = &other;  // reparent mid-flight
                               grand.addEventListener("b", logging(log, "grand-late"));
                           }));
    other.addEventListener("b", logging(log, "other"));
    parent.addEventListener("b", makeListener([&](Event& e) {
                                log.push_back("parent");
                                EXPECT_EQ(e.target(), &child);
                                EXPECT_EQ(e.currentTarget(), &parent);
                            }));
    Event event("b", true);
    child.dispatchEvent(event);
    EXPECT_EQ(log, Log({"child", "parent", "grand-late"}));
}

TEST(EventDispatcher, NestedBubblingUsesTwoChains) {
    // Each pass needs two chains at once, since the inner dispatch starts while the outer one is
    // still walking its own. Both go back to the pool afterwards, which ends the loop.
    while (EventDispatcher::bubbleChainPoolSize() < 2) {
        // Fill the pool to a known state through nested dispatches below.
        Node a("a"), b("b");
        b.parent = &a;
        Event inner("inner", true);
        a.addEventListener("outer", makeListener([&] { b.dispatchEvent(inner); }));
        Event outer("outer", true);
        b.dispatchEvent(outer);
    }
    const std::size_t before = EventDispatcher::bubbleChainPoolSize();
    Node a("a"), b("b");
    b.parent = &a;
    Event inner("inner", true);
    // The listener sits on the parent, and b has none for "outer". A bubbling event must therefore
    // climb even when the object it starts from has no entry for its type.
    a.addEventListener("outer", makeListener([&] { b.dispatchEvent(inner); }));
    Event outer("outer", true);
    b.dispatchEvent(outer);
    // With two chains ready, the nested dispatch has to borrow both and return both. A chain
    // shared by the two would be overwritten mid-walk; one not returned would lower the count.
    EXPECT_EQ(EventDispatcher::bubbleChainPoolSize(), before);
}

TEST(EventDispatcher, NestedDispatchRestoresOuterTarget) {
    EventDispatcher outerDispatcher, innerDispatcher;
    Event event("x");
    // An empty listener is needed here: without an entry for the type, the inner dispatch would
    // return at once and never touch the target.
    innerDispatcher.addEventListener("x", makeListener([] {}));
    outerDispatcher.addEventListener("x", makeListener([&](Event& e) {
                                         // The same event goes through a second dispatcher, which
                                         // makes itself the target for that time. The outer target
                                         // must be back before the outer listeners go on.
                                         innerDispatcher.dispatchEvent(e);
                                         EXPECT_EQ(e.target(), &outerDispatcher);
                                     }));
    outerDispatcher.dispatchEvent(event);
    EXPECT_EQ(event.target(), &outerDispatcher);
}

TEST(EventDispatcher, ThrowingListenerSkipsTheRestAndReturnsTheChain) {
    Node parent("parent"), child("child");
    child.parent = &parent;
    Log log;
    child.addEventListener("b", makeListener([] { throw std::runtime_error("boom"); }));
    child.addEventListener("b", logging(log, "child2"));
    parent.addEventListener("b", logging(log, "parent"));
    const std::size_t chainsBefore = EventDispatcher::bubbleChainPoolSize();
    Event event("b", true);
    EXPECT_THROW(child.dispatchEvent(event), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // A chain is borrowed from the pool, or made when the pool is empty, and has to be returned
    // even while the exception passes through. Starting from 0 the pool ends at 1; starting from 3
    // it stays at 3.
    EXPECT_EQ(EventDispatcher::bubbleChainPoolSize(), std::max<std::size_t>(chainsBefore, 1));

    // The pool's chains come back empty: a later bubble sees only its own chain.
    Node lone("lone");
    lone.addEventListener("c", logging(log, "lone"));
    Event again("c", true);
    lone.dispatchEvent(again);
    EXPECT_EQ(log, Log({"lone"}));
}

// The first listener drops the last outside reference to the dispatcher that is calling it. The
// dispatch has to hold its own reference until the walk ends, or the second listener would be
// called from a destroyed object.
TEST(EventDispatcher, TargetRemovedByItsOwnListenerStaysAliveForTheDispatch) {
    auto holder = std::make_shared<EventDispatcher>();
    std::weak_ptr<EventDispatcher> watch = holder;
    Log log;
    holder->addEventListener("x", makeListener([&] { holder.reset(); }));
    holder->addEventListener("x", makeListener([&] { log.push_back(watch.expired() ? "gone" : "alive"); }));
    EventDispatcher* raw = holder.get();
    Event event("x");
    // Called through a plain pointer, since `holder` is empty by the time this returns. After it
    // `raw` dangles and must not be used.
    raw->dispatchEvent(event);
    EXPECT_EQ(log, Log({"alive"}));
    EXPECT_TRUE(watch.expired());
}

TEST(Event, PoolReusesAndResets) {
    auto event = Event::fromPool("a", true, 5);
    event->stopImmediatePropagation();
    Event* raw = event.get();
    Event::toPool(std::move(event));
    // Reading `raw` is valid because the pool now owns the event. The data is dropped on return
    // and not at the next use, so the pool does not keep a payload alive.
    EXPECT_FALSE(raw->data().has_value());
    auto again = Event::fromPool("b", false);
    // The event returned last is handed out first. The flags set by stopImmediatePropagation have
    // to be cleared, or a reused event would stop at its first listener.
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->type(), "b");
    EXPECT_FALSE(again->bubbles());
    EXPECT_FALSE(again->stopsPropagation());
    EXPECT_FALSE(again->stopsImmediatePropagation());
    Event::toPool(std::move(again));
}

TEST(Event, ToString) {
    EXPECT_EQ(Event("added", true).toString(), R"([Event type="added" bubbles=true])");
    EXPECT_EQ(EnterFrameEvent("enterFrame", 0.1).toString(), R"([EnterFrameEvent type="enterFrame" bubbles=false])");
}

TEST(KeyboardEvent, ConstructorOrderAndData) {
    KeyboardEvent key(KeyboardEvent::KEY_DOWN, 97, 65, 1, true, false, true);
    EXPECT_TRUE(key.ctrlKey());
    EXPECT_FALSE(key.altKey());
    EXPECT_TRUE(key.shiftKey());
    EXPECT_FALSE(key.bubbles());
    // The data repeats the third argument, stored as std::uint32_t; any_cast would throw for a
    // plain int.
    EXPECT_EQ(std::any_cast<std::uint32_t>(key.data()), 65u);
    EXPECT_FALSE(key.isDefaultPrevented());
    key.preventDefault();
    EXPECT_TRUE(key.isDefaultPrevented());
}

TEST(ResizeEvent, DataIsTheNewSize) {
    EventDispatcher dispatcher;
    platform::Point seen;
    dispatcher.addEventListener(ResizeEvent::RESIZE, makeListener([&](ResizeEvent& e, const std::any& data) {
                                    // The size travels twice, through the event's getters and as a
                                    // Point in the data. It is copied out because the data belongs
                                    // to the event.
                                    seen = std::any_cast<platform::Point>(data);
                                    EXPECT_EQ(e.width(), 1136);
                                    EXPECT_EQ(e.height(), 640);
                                }));
    ResizeEvent resize(ResizeEvent::RESIZE, 1136, 640);
    dispatcher.dispatchEvent(resize);
    EXPECT_EQ(seen.x, 1136);
    EXPECT_EQ(seen.y, 640);
}

}  // namespace
}  // namespace engine
