#pragma once

#include "engine/display/DisplayObject.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class Event;

// Abstract display object with an ordered list of children that it owns:
// index 0 is drawn first (bottom), the last child last (top); hit tests go
// from the top down. Entering and leaving the list dispatches "added" /
// "removed" (bubbling) and, while the container is on the stage,
// "addedToStage" / "removedFromStage" into the child's subtree.
//
// Listeners run synchronously inside the tree operations and may change the
// tree: removal looks the child up again after its events, and broadcasts
// collect their receivers before the first one runs.
class DisplayObjectContainer : public DisplayObject {
public:
    // Direct construction: refused with AbstractClassError in a debug build or
    // with LUMIVA_DEBUGGER=1 (Capabilities::isDebugger).
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Disposes every child (last to first), then itself. The children stay in
    // the list.
    void dispose() override;

    // Returns the child. A child already in this container only moves (no events).
    virtual std::shared_ptr<DisplayObject> addChild(const std::shared_ptr<DisplayObject>& child);
    // RangeError "Invalid child index" unless 0 ≤ index ≤ numChildren;
    // ArgumentError when the child is this container or one of its ancestors
    // (refused before anything moves) or null.
    virtual std::shared_ptr<DisplayObject> addChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    // Does nothing (returns the object) when it is not a child.
    virtual std::shared_ptr<DisplayObject> removeChild(const DisplayObject* child, bool dispose = false);
    virtual std::shared_ptr<DisplayObject> removeChildAt(int index, bool dispose = false);
    // From beginIndex to endIndex, both included; an endIndex below 0 or past
    // the end means the last child.
    virtual void removeChildren(int beginIndex = 0, int endIndex = -1, bool dispose = false);
    [[nodiscard]] virtual std::shared_ptr<DisplayObject> getChildAt(int index) const;
    // The first child with that name; std::nullopt finds the first unnamed child.
    [[nodiscard]] virtual std::shared_ptr<DisplayObject> getChildByName(std::optional<std::string_view> name) const;
    // -1 when not a child.
    [[nodiscard]] virtual int getChildIndex(const DisplayObject* child) const;
    // No events. An index at or past the end puts the child last; a negative
    // one raises RangeError "Invalid child index". ArgumentError "Not a child
    // of this container" for a stranger.
    virtual void setChildIndex(const DisplayObject* child, int index);
    virtual void swapChildren(const DisplayObject* child1, const DisplayObject* child2);
    virtual void swapChildrenAt(int index1, int index2);
    // Stable merge sort; `compare` returns ≤ 0 when its first argument may stay first.
    virtual void sortChildren(const std::function<double(const DisplayObject&, const DisplayObject&)>& compare);
    // True for this container itself and every descendant.
    [[nodiscard]] virtual bool contains(const DisplayObject* child) const;
    // Dispatches a non-bubbling event to this container and every descendant
    // that listens for its type, depth-first, parents before children.
    // ArgumentError "Broadcast of bubbling events is prohibited" for a bubbling one.
    virtual void broadcastEvent(Event& event);
    virtual void broadcastEventWith(std::string_view type, std::any data = {});
    [[nodiscard]] virtual int numChildren() const { return static_cast<int>(mChildren.size()); }

    // engine-internal: appends `object` if it listens for `type`, then the same
    // for its descendants.
    virtual void getChildEventListeners(DisplayObject* object, std::string_view type,
                                        std::vector<std::shared_ptr<DisplayObject>>& listeners);

    // The union of the children's bounds; an empty container is a zero-size
    // rectangle at its origin. Invisible children count.
    [[nodiscard]] platform::Rectangle getBounds(const DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override;
    // The topmost child hit; never the container itself.
    [[nodiscard]] DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    // Draws the children with a visible area, first to last.
    void render(RenderSupport& support, double parentAlpha) override;
    // Its alpha and blend mode, then every child that shows: its placement
    // and its own state. False for a filtered child or one that cannot tell.
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>& state) const override;

protected:
    explicit DisplayObjectContainer(SubclassTag tag) : DisplayObject(tag) {}

private:
    static void mergeSort(std::vector<std::shared_ptr<DisplayObject>>& input,
                          const std::function<double(const DisplayObject&, const DisplayObject&)>& compare,
                          std::size_t startIndex, std::size_t length,
                          std::vector<std::shared_ptr<DisplayObject>>& buffer);
    void refuseAncestor(const DisplayObject* child) const;

    std::vector<std::shared_ptr<DisplayObject>> mChildren;

    // Receivers collected by broadcasts, used as a stack so that a broadcast
    // started inside a listener leaves the outer segment intact. Holding them
    // keeps each receiver alive until its turn has passed. Main thread only.
    static std::vector<std::shared_ptr<DisplayObject>> sBroadcastListeners;
    static std::vector<std::shared_ptr<DisplayObject>> sSortBuffer;  // merge buffer, emptied after each sort
};

}  // namespace engine
