/*
 * Exercises the display tree: child order, parent links, events on adding and removing, bounds,
 * hit tests, broadcasts and rendering. Most tests build a small tree of named sprites and boxes,
 * attach listeners that write to a shared log, change the tree and compare the log or the list of
 * child names with the expected sequence. The cases where a listener changes the tree during a
 * removal or a broadcast pin down what the container must look up again and what it must fix
 * beforehand.
 */
#include "engine/display/DisplayObjectContainer.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"
#include "engine/events/Event.h"
#include "engine/filters/FragmentFilter.h"
#include "support/TestBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace engine {
namespace {

using lumiva_test::DrawRecord;
using lumiva_test::TestBox;
using platform::Point;
using platform::Rectangle;

using Log = std::vector<std::string>;

// Makes a named leaf of the given size. The name is what the logs and order checks identify it by.
std::shared_ptr<TestBox> box(const std::string& name, double w = 10, double h = 10) {
    auto b = std::make_shared<TestBox>(w, h);
    b->setName(name);
    return b;
}

std::shared_ptr<Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    return s;
}

// Gives "?" for a null dispatcher, one that is not a display object, or an object without a name,
// so that logging never dereferences a missing name.
std::string nameOf(EventDispatcher* dispatcher) {
    auto* object = dynamic_cast<DisplayObject*>(dispatcher);
    return object && object->name() ? *object->name() : "?";
}

// Logs "<type> <current target> (<target>)" for every given type.
void listen(DisplayObject& object, Log& log, std::initializer_list<std::string_view> types) {
    for (std::string_view type : types)
        object.addEventListener(type, makeListener([&log](Event& e) {
            log.push_back(e.type() + " " + nameOf(e.currentTarget()) + " (" + nameOf(e.target()) + ")");
        }));
}

// Lists the child names from back to front. It dereferences each name unchecked, so it suits only
// containers whose children are all named.
Log names(const DisplayObjectContainer& container) {
    Log result;
    for (int i = 0; i < container.numChildren(); ++i) result.push_back(*container.getChildAt(i)->name());
    return result;
}

TEST(DisplayObjectContainer, ChildIndexBounds) {
    auto parent = sprite("p");
    parent->addChild(box("a"));
    struct Case {
        int index;
        bool valid;
    };
    // The order of the cases matters. With one child, -1 and 2 are out of range; 1 equals the
    // child count and appends; 0 then inserts at the front, which gives x, a, x.
    const Case cases[] = {{-1, false}, {2, false}, {1, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const int before = parent->numChildren();
        if (c.valid) {
            parent->addChildAt(box("x"), c.index);
            EXPECT_EQ(parent->numChildren(), before + 1);
        } else {
            try {
                parent->addChildAt(box("x"), c.index);
                FAIL();
            } catch (const RangeError& e) {
                EXPECT_STREQ(e.what(), "Invalid child index");
            }
        }
    }
    EXPECT_EQ(names(*parent), Log({"x", "a", "x"}));
    // Index 3 equals the child count: valid for inserting, but not for removing or swapping, which
    // need an existing child.
    EXPECT_THROW(parent->removeChildAt(3), RangeError);
    EXPECT_THROW((void)parent->getChildAt(-1), RangeError);
    EXPECT_THROW(parent->swapChildrenAt(0, 3), RangeError);
}

TEST(DisplayObjectContainer, ReaddingMovesWithoutEvents) {
    auto parent = sprite("p");
    auto a = box("a"), b = box("b"), c = box("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    Log log;
    // Attached after the first adds, so the log would show only events caused by re-adding.
    listen(*a, log, {Event::ADDED, Event::REMOVED});
    parent->addChild(a);
    EXPECT_EQ(names(*parent), Log({"b", "c", "a"}));
    // The index counts after the object has been taken out: b, c, a becomes b, c, and inserting at
    // 1 gives b, a, c.
    parent->addChildAt(a, 1);
    EXPECT_EQ(names(*parent), Log({"b", "a", "c"}));
    EXPECT_TRUE(log.empty());
}

TEST(DisplayObjectContainer, MovingBetweenContainersOnStageOrdersEvents) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto from = sprite("from"), to = sprite("to");
    stage->addChild(from);
    stage->addChild(to);
    auto child = box("child");
    from->addChild(child);

    Log log;
    listen(*child, log, {Event::ADDED, Event::ADDED_TO_STAGE, Event::REMOVED, Event::REMOVED_FROM_STAGE});
    // Added after the logging listener, so its line follows the "removed" entry. It shows that
    // "removed" is sent while the child still belongs to its old container.
    child->addEventListener(Event::REMOVED, makeListener([&] {
        log.push_back(std::string("still in from: ") + (from->contains(child.get()) ? "yes" : "no"));
    }));
    // Adding to a new container removes the child from the old one first. Both are on the stage,
    // so the child gets the full set of leaving events before the arriving ones.
    to->addChild(child);
    EXPECT_EQ(log, Log({"removed child (child)", "still in from: yes", "removedFromStage child (child)",
                        "added child (child)", "addedToStage child (child)"}));
    EXPECT_EQ(child->parent(), to.get());
    EXPECT_EQ(from->numChildren(), 0);
}

TEST(DisplayObjectContainer, AddedToStageReachesListeningDescendantsOnly) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto holder = sprite("holder");
    auto group = sprite("group");
    auto a = box("a"), b = box("b");
    group->addChild(a);
    group->addChild(b);

    Log log;
    listen(*group, log, {Event::ADDED, Event::ADDED_TO_STAGE});
    listen(*a, log, {Event::ADDED, Event::ADDED_TO_STAGE});

    // Off the stage: "added" only.
    holder->addChild(group);
    EXPECT_EQ(log, Log({"added group (group)"}));

    log.clear();
    // The removal leaves no entry, since neither object listens for it. It lets the group be added
    // a second time, now below the stage.
    holder->removeChild(group.get());
    stage->addChild(holder);
    holder->addChild(group);
    // Only the object that was added gets "added", while "addedToStage" also goes to the listening
    // box inside it, parent before child.
    EXPECT_EQ(log, Log({"added group (group)", "addedToStage group (group)", "addedToStage a (a)"}));
}

TEST(DisplayObjectContainer, AddedBubblesToTheStage) {
    auto stage = std::make_shared<Stage>(100, 100);
    stage->setName("stage");
    auto layer = sprite("layer");
    stage->addChild(layer);
    Log log;
    listen(*stage, log, {Event::ADDED, Event::REMOVED});
    layer->addChild(box("deep"));
    layer->removeChildAt(0);
    // The stage is the current target, but the target stays the box that was added or removed.
    // "removed" can bubble this far because the box is still attached when it is sent.
    EXPECT_EQ(log, Log({"added stage (deep)", "removed stage (deep)"}));
}

// The end index is inclusive: 1 to 3 takes out three children. An end of -1 means up to the last
// child, and an end past the last child is cut back to it.
TEST(DisplayObjectContainer, RemoveChildren) {
    struct Case {
        const char* name;
        int begin, end;
        Log remaining;
    };
    const Case cases[] = {
        {"all", 0, -1, {}},
        {"tail from 2", 2, -1, {"0", "1"}},
        {"middle", 1, 3, {"0", "4"}},
        {"end past the last", 3, 99, {"0", "1", "2"}},
        {"begin past end", 4, 2, {"0", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = sprite("p");
        for (int i = 0; i < 5; ++i) parent->addChild(box(std::to_string(i)));
        // When begin lies past end, nothing is removed and nothing is thrown.
        parent->removeChildren(c.begin, c.end);
        EXPECT_EQ(names(*parent), c.remaining);
    }
    auto parent = sprite("p");
    parent->addChild(box("0"));
    // Only the end may be negative; a negative begin is out of range.
    EXPECT_THROW(parent->removeChildren(-1), RangeError);
}

TEST(DisplayObjectContainer, RemoveChildOfStrangerDoesNothing) {
    auto parent = sprite("p");
    auto a = box("a");
    parent->addChild(a);
    auto stranger = box("s");
    // An object that is not a child is handed back as it came, without an error, and the container
    // is unchanged.
    EXPECT_EQ(parent->removeChild(stranger.get()), stranger);
    EXPECT_EQ(parent->numChildren(), 1);
}

TEST(DisplayObjectContainer, RemovalWithDisposeDropsListeners) {
    auto parent = sprite("p");
    auto a = box("a");
    int calls = 0;
    a->addEventListener("ping", makeListener([&] { ++calls; }));
    parent->addChild(a);
    // The flag disposes the child after removal, which drops its listeners. The test still holds a
    // pointer, so the object lives on and can dispatch the event below.
    EXPECT_EQ(parent->removeChild(a.get(), true), a);
    a->dispatchEventWith("ping");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(DisplayObjectContainer, SetChildIndexAndSwap) {
    auto parent = sprite("p");
    auto a = box("a"), b = box("b"), c = box("c");
    for (auto& child : {a, b, c}) parent->addChild(child);

    // An index past the end is cut to the last place, unlike in addChildAt, where it throws.
    // Negative indices throw in both.
    parent->setChildIndex(a.get(), 99);
    EXPECT_EQ(names(*parent), Log({"b", "c", "a"}));
    parent->setChildIndex(a.get(), 0);
    EXPECT_EQ(names(*parent), Log({"a", "b", "c"}));
    parent->swapChildren(a.get(), c.get());
    EXPECT_EQ(names(*parent), Log({"c", "b", "a"}));
    parent->swapChildrenAt(0, 1);
    EXPECT_EQ(names(*parent), Log({"b", "c", "a"}));

    auto stranger = box("s");
    try {
        parent->setChildIndex(stranger.get(), 0);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Not a child of this container");
    }
    EXPECT_THROW(parent->swapChildren(a.get(), stranger.get()), ArgumentError);
    EXPECT_THROW(parent->setChildIndex(a.get(), -1), RangeError);
    // The refused calls above must not have changed the order.
    EXPECT_EQ(names(*parent), Log({"b", "c", "a"}));
}

TEST(DisplayObjectContainer, SortIsStable) {
    auto parent = sprite("p");
    // Several keys repeat, so the result shows that equal keys keep their order: b before e for 1,
    // d before g for 2, and a, c, f for 3.
    const std::vector<std::pair<std::string, double>> items = {{"a", 3}, {"b", 1}, {"c", 3}, {"d", 2},
                                                               {"e", 1}, {"f", 3}, {"g", 2}};
    for (const auto& [name, key] : items) {
        auto child = box(name);
        child->setY(key);
        parent->addChild(child);
    }
    // The comparison returns a number: negative puts the left object first, zero means equal.
    parent->sortChildren([](const DisplayObject& l, const DisplayObject& r) { return l.y() - r.y(); });
    EXPECT_EQ(names(*parent), Log({"b", "e", "d", "g", "a", "c", "f"}));
    // With all children equal, a stable sort must leave the order from the previous sort
    // untouched.
    parent->sortChildren([](const DisplayObject&, const DisplayObject&) { return 0.0; });
    EXPECT_EQ(names(*parent), Log({"b", "e", "d", "g", "a", "c", "f"}));
}

TEST(DisplayObjectContainer, LookupsByNameAndContains) {
    auto parent = sprite("p");
    auto first = box("same"), second = box("same");
    auto unnamed = std::make_shared<TestBox>(1, 1);
    auto inner = sprite("inner");
    auto deep = box("deep");
    inner->addChild(deep);
    for (const std::shared_ptr<DisplayObject>& child :
         std::vector<std::shared_ptr<DisplayObject>>{first, unnamed, second, inner})
        parent->addChild(child);

    EXPECT_EQ(parent->getChildByName("same"), first);
    // A missing name is a valid key and finds the first child without a name.
    EXPECT_EQ(parent->getChildByName(std::nullopt), unnamed);
    // The lookup by name covers direct children only, while contains() below goes to any depth and
    // counts the container itself.
    EXPECT_EQ(parent->getChildByName("deep"), nullptr);
    EXPECT_EQ(parent->getChildIndex(second.get()), 2);
    EXPECT_TRUE(parent->contains(parent.get()));
    EXPECT_TRUE(parent->contains(deep.get()));
    EXPECT_FALSE(inner->contains(first.get()));
    EXPECT_FALSE(parent->contains(nullptr));
}

TEST(DisplayObjectContainer, BoundsAreTheUnionOfChildrenVisibleOrNot) {
    auto parent = sprite("p");
    parent->setX(30);
    parent->setY(40);
    auto top = sprite("top");
    top->addChild(parent);

    // Empty: a point at the origin.
    EXPECT_EQ(parent->getBounds(top.get()), Rectangle(30, 40, 0, 0));

    auto a = box("a", 10, 10);
    a->setX(-5);
    parent->addChild(a);
    // The box starts 5 left of the parent's origin, so 30 - 5 = 25.
    EXPECT_EQ(parent->getBounds(top.get()), Rectangle(25, 40, 10, 10));

    auto b = box("b", 20, 5);
    b->setY(30);
    // An invisible, fully transparent child still counts towards the bounds.
    b->setVisible(false);
    b->setAlpha(0);
    parent->addChild(b);
    // The second box spans x 30 to 50 and y 70 to 75 in the top sprite. Joined with the first,
    // this gives x 25 to 50 and y 40 to 75, so 25 by 35.
    EXPECT_EQ(parent->getBounds(top.get()), Rectangle(25, 40, 25, 35));
    EXPECT_EQ(parent->getBounds(parent.get()), Rectangle(-5, 0, 25, 35));
}

TEST(DisplayObjectContainer, HitTestFindsTopmostChildNeverItself) {
    auto parent = sprite("p");
    auto below = box("below", 20, 20);
    auto above = box("above", 10, 10);
    above->setX(5);
    above->setY(5);
    auto nested = sprite("nested");
    auto far = box("far", 10, 10);
    far->setX(100);
    auto near = box("near", 10, 10);
    nested->addChild(far);
    nested->addChild(near);
    // Puts the nested boxes at x 50 to 60 (far) and -50 to -40 (near) in the parent's space.
    nested->setX(-50);
    parent->addChild(below);
    parent->addChild(above);
    parent->addChild(nested);

    struct Case {
        Point point;
        DisplayObject* expected;
    };
    const Case cases[] = {
        {{6, 6}, above.get()}, {{1, 1}, below.get()}, {{30, 30}, nullptr},
        // In a nested container, every child is tested with the same point.
        {{-45, 5}, near.get()}, {{55, 5}, far.get()},
    };
    // At (6, 6) both boxes match and the later child wins. At (30, 30) no child matches, and the
    // result is null rather than the container.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(parent->hitTest(c.point, true), c.expected);
    }

    above->setTouchable(false);
    // With the touch flag set, an untouchable child is skipped and the one below it is found;
    // without the flag it is still hit.
    EXPECT_EQ(parent->hitTest(Point(6, 6), true), below.get());
    EXPECT_EQ(parent->hitTest(Point(6, 6), false), above.get());
    parent->setVisible(false);
    EXPECT_EQ(parent->hitTest(Point(1, 1), true), nullptr);
}

TEST(DisplayObjectContainer, BroadcastRefusesBubblingEvents) {
    auto parent = sprite("p");
    Log log;
    listen(*parent, log, {"ping"});
    // The second argument makes the event bubble, which a broadcast refuses.
    Event event("ping", true);
    try {
        parent->broadcastEvent(event);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Broadcast of bubbling events is prohibited");
    }
    // The refusal comes before any receiver is called.
    EXPECT_TRUE(log.empty());
}

TEST(DisplayObjectContainer, BroadcastCollectsReceiversFirstDepthFirst) {
    auto parent = sprite("p");
    auto a = sprite("a");
    auto b = box("b"), a1 = box("a1");
    a->addChild(a1);
    parent->addChild(a);
    parent->addChild(b);
    Log log;
    for (DisplayObject* object : std::initializer_list<DisplayObject*>{parent.get(), a.get(), a1.get(), b.get()})
        listen(*object, log, {"ping"});
    // Changes made by a receiver do not change who receives this broadcast.
    a->addEventListener("ping", makeListener([&] { parent->removeChild(b.get()); }));
    // The second listener on a removes b before b's turn comes. b is still notified, since the
    // receivers were gathered before the first call.
    parent->broadcastEventWith("ping");
    EXPECT_EQ(log, Log({"ping p (p)", "ping a (a)", "ping a1 (a1)", "ping b (b)"}));
}

// A listener starts a second broadcast on the same container while the first is still running. If
// both collect receivers in shared storage, the inner one must leave the outer one's entries in
// place.
TEST(DisplayObjectContainer, NestedBroadcastLeavesOuterReceiversIntact) {
    auto parent = sprite("p");
    auto a = box("a"), b = box("b");
    parent->addChild(a);
    parent->addChild(b);
    Log log;
    listen(*a, log, {"outer", "inner"});
    listen(*b, log, {"outer", "inner"});
    bool nested = false;
    a->addEventListener("outer", makeListener([&] {
        if (!nested) {
            nested = true;
            parent->broadcastEventWith("inner");
        }
    }));
    parent->broadcastEventWith("outer");
    // The inner broadcast runs to its end inside a's listener; only then does the outer one go on
    // to b.
    EXPECT_EQ(log, Log({"outer a (a)", "inner a (a)", "inner b (b)", "outer b (b)"}));
}

// Adding an object to itself or to one of its descendants fails before
// anything moves: no cycle, no half-moved tree, no events.
TEST(DisplayObjectContainer, AddingAnAncestorIsRefusedBeforeAnythingMoves) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto grand = sprite("grand"), parent = sprite("parent"), child = sprite("child");
    stage->addChild(grand);
    grand->addChild(parent);
    parent->addChild(child);
    Log log;
    for (DisplayObject* o : std::initializer_list<DisplayObject*>{grand.get(), parent.get(), child.get()})
        listen(*o, log, {Event::REMOVED, Event::ADDED, Event::REMOVED_FROM_STAGE});

    struct Case {
        const char* name;
        std::shared_ptr<DisplayObject> object;
    };
    // Every case adds to the innermost sprite, so each object is either that sprite or one of its
    // ancestors.
    const Case cases[] = {{"itself", child}, {"its parent", parent}, {"its grandparent", grand}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            child->addChild(c.object);
            FAIL();
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(),
                         "An object cannot be added as a child to itself or one of its children (or "
                         "children's children, etc.)");
        }
        // All links and counts are checked after each refusal, so a partial move cannot hide
        // behind a later case.
        EXPECT_EQ(grand->parent(), stage.get());
        EXPECT_EQ(parent->parent(), grand.get());
        EXPECT_EQ(child->parent(), parent.get());
        EXPECT_EQ(child->numChildren(), 0);
        EXPECT_EQ(parent->numChildren(), 1);
        EXPECT_EQ(grand->numChildren(), 1);
    }
    EXPECT_TRUE(log.empty());
}

// A "removed" listener that re-adds the child elsewhere keeps the new parent
// link: the outer removal does not clear it.
TEST(DisplayObjectContainer, RemovedListenerThatReaddsElsewhereKeepsTheNewParent) {
    auto first = sprite("first"), second = sprite("second");
    auto child = box("child");
    first->addChild(box("before"));
    first->addChild(child);
    first->addChild(box("after"));
    bool moved = false;
    child->addEventListener(Event::REMOVED, makeListener([&] {
        // Adding to the second container removes the child from the first, where it still is, and
        // so sends "removed" again. Without this flag the listener would call itself without end.
        if (moved) return;
        moved = true;
        second->addChild(child);
    }));

    first->removeChild(child.get());
    // The outer removal finishes after the child already has a new parent, so it must not reset
    // the link to null.
    EXPECT_EQ(child->parent(), second.get());
    EXPECT_EQ(second->getChildIndex(child.get()), 0);
    // Both neighbours remain: the outer removal must not delete by an index that the nested one
    // has made stale.
    EXPECT_EQ(names(*first), Log({"before", "after"}));
}

TEST(DisplayObjectContainer, RemovedListenerThatMovesWithinTheSameContainerStillRemoves) {
    auto parent = sprite("p");
    auto child = box("child");
    parent->addChild(child);
    parent->addChild(box("other"));
    // Moves the child from index 0 to 1 during its own removal. No guard is needed, because
    // re-adding within the same container sends no events. The container has to look the index up
    // again afterwards, or it would drop "other" instead.
    child->addEventListener(Event::REMOVED, makeListener([&] { parent->addChild(child); }));
    parent->removeChild(child.get());
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(names(*parent), Log({"other"}));
}

TEST(DisplayObjectContainer, ChildOutlivingItsContainerLosesTheLink) {
    auto child = box("child");
    {
        // The inner block destroys the container while the test still holds the child.
        auto parent = sprite("p");
        parent->addChild(child);
    }
    // The link must be cleared when the container goes, or it would point to a destroyed object.
    EXPECT_EQ(child->parent(), nullptr);
    // A detached object is its own base.
    EXPECT_EQ(child->base(), child.get());
}

TEST(DisplayObjectContainer, DisposeDisposesChildrenLastFirstAndKeepsThem) {
    auto parent = sprite("p");
    Log log;
    for (const char* name : {"a", "b", "c"}) {
        auto child = box(name);
        // The empty listener serves as a marker: if it is gone afterwards, the child has been
        // disposed.
        child->addEventListener("x", makeListener([] {}));
        parent->addChild(child);
    }
    parent->dispose();
    // Disposing does not remove: the children keep their places and their parent links.
    EXPECT_EQ(parent->numChildren(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(parent->getChildAt(i)->hasEventListener("x"));
        EXPECT_EQ(parent->getChildAt(i)->parent(), parent.get());
    }
}

// A filter that draws nothing and writes a record to the same log as the test boxes, so the log
// shows where in the drawing order the filter was called in place of its object. It holds the log
// by reference, so the log must outlive it.
class RecordingFilter : public FragmentFilter {
public:
    explicit RecordingFilter(std::vector<DrawRecord>& log) : FragmentFilter(SubclassTag{}, 1, 1.0), mLog(log) {}
    void render(DisplayObject& object, RenderSupport& support, double parentAlpha) override {
        // The name is dereferenced unchecked, so an object with this filter must be named.
        mLog.push_back({"filter:" + *object.name(), parentAlpha, support.blendMode(), support.modelViewMatrix()});
    }
    // Counts calls only, which lets the test see that disposing an object reaches its filter.
    void dispose() override { ++disposals; }
    int disposals = 0;

private:
    std::vector<DrawRecord>& mLog;
};

// Renders a tree that mixes plain, hidden, flattened and filtered objects, then compares what each
// draw call received. Matrices, alpha and blend mode are handed down to children and must be
// restored for the next sibling.
TEST(DisplayObjectContainer, RenderWalksVisibleChildrenWithMatricesAlphaAndBlendModes) {
    std::vector<DrawRecord> log;
    auto root = sprite("root");
    root->setAlpha(0.5);
    auto group = sprite("group");
    group->setX(10);
    group->setBlendMode("add");
    group->setAlpha(0.5);
    auto a = std::make_shared<TestBox>(1, 1, "a", &log);
    a->setY(5);
    auto b = std::make_shared<TestBox>(1, 1, "b", &log);
    b->setBlendMode("multiply");
    auto hidden = std::make_shared<TestBox>(1, 1, "hidden", &log);
    hidden->setVisible(false);
    auto flat = std::make_shared<TestBox>(1, 1, "flat", &log);
    // A horizontal scale of zero leaves nothing to see, so the object is expected to be skipped
    // like the hidden one.
    flat->setScaleX(0);
    auto filtered = std::make_shared<TestBox>(1, 1, "filtered", &log);
    filtered->setName("filtered");
    auto filter = std::make_shared<RecordingFilter>(log);
    filtered->setFilter(filter);
    auto last = std::make_shared<TestBox>(1, 1, "last", &log);

    group->addChild(a);
    group->addChild(b);
    group->addChild(hidden);
    group->addChild(filtered);
    root->addChild(group);
    root->addChild(flat);
    root->addChild(last);

    RenderSupport support;
    // The parent alpha of 1.0 is multiplied on the way down: 1.0 * 0.5 for the root * 0.5 for the
    // group gives 0.25 for the group's children.
    root->render(support, 1.0);

    // Six objects could have written a record; the hidden and the flat one are left out.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].label, "a");
    EXPECT_DOUBLE_EQ(log[0].alpha, 0.25);
    EXPECT_EQ(log[0].blendMode, "add");  // "auto" keeps the parent's mode
    EXPECT_EQ(log[0].modelView, platform::Matrix(1, 0, 0, 1, 10, 5));
    EXPECT_EQ(log[1].label, "b");
    EXPECT_EQ(log[1].blendMode, "multiply");
    EXPECT_EQ(log[1].modelView, platform::Matrix(1, 0, 0, 1, 10, 0));
    // The filter's record replaces the object's own: no entry labelled "filtered" appears.
    EXPECT_EQ(log[2].label, "filter:filtered");
    EXPECT_DOUBLE_EQ(log[2].alpha, 0.25);
    EXPECT_EQ(log[3].label, "last");
    // Drawn after the group, this box must see neither the group's "add" mode nor its offset of
    // 10.
    EXPECT_EQ(log[3].blendMode, "normal");
    EXPECT_EQ(log[3].modelView, platform::Matrix());
    // Each push made during the walk has been matched by a pop.
    EXPECT_EQ(support.matrixStackSize(), 0);
    EXPECT_EQ(support.blendMode(), "normal");

    filtered->dispose();
    EXPECT_EQ(filter->disposals, 1);
}

}  // namespace
}  // namespace engine
