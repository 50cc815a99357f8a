/*
 * Keeps an ordered list of children and passes structure changes, events, bounds, hit tests and
 * drawing on to them. List order is drawing order: render walks it forwards and hitTest backwards,
 * so the last child lies on top. Adding and removing keep the list and the child's parent link in
 * step, but they run listeners halfway through, and those may change the tree again. That is why
 * the code holds owning pointers across dispatches and looks at parents and sizes afresh
 * afterwards. Broadcasts and sorting use static buffers shared between containers, so they must
 * stay on one thread.
 */
#include "engine/display/DisplayObjectContainer.h"

#include "engine/utils/appendStateBits.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"
#include "engine/events/Event.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/utils/MatrixUtil.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr const char* INVALID_CHILD_INDEX = "Invalid child index";
constexpr const char* NOT_A_CHILD = "Not a child of this container";

// Cuts a shared stack back to its size at construction, also when a
// listener throws.
template <typename Stack>
class StackMark {
public:
    // The size at construction is where this user's segment begins; entries below it belong to
    // broadcasts still running further up the call stack.
    explicit StackMark(Stack& stack) : mStack(stack), mSize(stack.size()) {}
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;
    ~StackMark() {
        if (mStack.size() > mSize) mStack.resize(mSize);
    }
    [[nodiscard]] std::size_t size() const { return mSize; }

private:
    Stack& mStack;
    std::size_t mSize;
};

// Null for a leaf as well as for a null object, so callers can branch on the result directly.
DisplayObjectContainer* asContainer(DisplayObject* object) {
    return dynamic_cast<DisplayObjectContainer*>(object);
}

}  // namespace

// Used as a stack by nested broadcasts. Its entries own the objects, so one that an earlier
// listener removes from the tree is still alive when its turn comes.
std::vector<std::shared_ptr<DisplayObject>> DisplayObjectContainer::sBroadcastListeners;
std::vector<std::shared_ptr<DisplayObject>> DisplayObjectContainer::sSortBuffer;

// The tagged base constructor makes no check of its own, so the refusal of direct construction is
// repeated here.
DisplayObjectContainer::DisplayObjectContainer() : DisplayObject(SubclassTag{}) {
    if (refusesAbstractConstruction()) throw AbstractClassError();
}

DisplayObjectContainer::~DisplayObjectContainer() {
    // A child may outlive its container (someone else holds it): it must not
    // keep a link to a container that is gone.
    for (const std::shared_ptr<DisplayObject>& child : mChildren)
        if (child && child->parent() == this) child->setParent(nullptr);
}

// Children go first, from last to first, then the container's own filter and listeners. The loop
// itself detaches nothing: disposed children stay in the list.
void DisplayObjectContainer::dispose() {
    for (std::size_t i = mChildren.size(); i > 0; --i) {
        // With 5 children, if disposing index 4 leaves only 2, indexes 3 and 2 are skipped and the
        // loop goes on at index 1.
        if (i - 1 >= mChildren.size()) continue;  // a disposed child's listener shrank the list
        const std::shared_ptr<DisplayObject> child = mChildren[i - 1];
        child->dispose();
    }
    DisplayObject::dispose();
}

// For an object that is already a child, the index is one past the last position; setChildIndex
// clamps it, so the child moves to the end.
std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(const std::shared_ptr<DisplayObject>& child) {
    return addChildAt(child, numChildren());
}

// Climbs from this container to the topmost ancestor, so the cost depends on the depth of the tree
// and not on the size of the child's subtree. Starting at `this` also refuses adding a container
// to itself.
void DisplayObjectContainer::refuseAncestor(const DisplayObject* child) const {
    for (const DisplayObject* ancestor = this; ancestor; ancestor = ancestor->parent()) {
        if (ancestor == child)
            throw ArgumentError(std::string("An object cannot be added as a child to itself or one ") +
                                "of its children (or children's children, etc.)");
    }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child,
                                                                  int index) {
    // An index equal to the child count is valid and appends.
    if (index < 0 || index > numChildren()) throw RangeError(INVALID_CHILD_INDEX);
    if (!child) throw ArgumentError("Child must not be null");
    const std::shared_ptr<DisplayObject> keep = child;  // the caller's pointer may be the old parent's slot

    // A move within the same container only reorders the list; no added or removed events are
    // sent.
    if (keep->parent() == this) {
        setChildIndex(keep.get(), index);
        return keep;
    }

    // Refused before the child leaves its former container: a cycle is never
    // built and the tree stays as it was.
    refuseAncestor(keep.get());

    // Removal listeners may re-parent the child; it enters this list only
    // once no other container holds it.
    while (DisplayObjectContainer* former = keep->parent()) {
        // A removal listener has already put the child into this container, so only its position
        // is left to settle.
        if (former == this) {
            setChildIndex(keep.get(), index);
            return keep;
        }
        keep->removeFromParent();
    }
    refuseAncestor(keep.get());  // the removal listeners may have moved this container

    // The index was checked before the removal listeners ran, and they may have shortened the
    // list: index 3 with one child left becomes 1.
    const std::size_t position = std::min(static_cast<std::size_t>(index), mChildren.size());
    if (position == mChildren.size())
        mChildren.push_back(keep);
    else
        mChildren.insert(mChildren.begin() + static_cast<std::ptrdiff_t>(position), keep);
    // Link and list must agree before the first event goes out, because its listeners may query or
    // change the tree.
    keep->setParent(this);

    keep->dispatchEventWith(Event::ADDED, true);

    if (stage()) {
        // A container broadcasts so that its descendants hear of the stage too; a leaf has only
        // itself to tell.
        if (DisplayObjectContainer* container = asContainer(keep.get()))
            container->broadcastEventWith(Event::ADDED_TO_STAGE);
        else
            keep->dispatchEventWith(Event::ADDED_TO_STAGE);
    }
    return keep;
}

// An object that is not a child here is no error: it is handed back as it is, and `dispose` is not
// applied to it.
std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const DisplayObject* child, bool dispose) {
    const int index = getChildIndex(child);
    if (index != -1) return removeChildAt(index, dispose);
    return DisplayObject::shared(const_cast<DisplayObject*>(child));
}

// Both events are sent while the child is still attached, so its listeners can still reach the
// parent and the stage. Detaching comes after them and disposal last.
std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) throw RangeError(INVALID_CHILD_INDEX);

    const std::shared_ptr<DisplayObject> child = mChildren[static_cast<std::size_t>(index)];
    child->dispatchEventWith(Event::REMOVED, true);

    if (stage()) {
        if (DisplayObjectContainer* container = asContainer(child.get()))
            container->broadcastEventWith(Event::REMOVED_FROM_STAGE);
        else
            child->dispatchEventWith(Event::REMOVED_FROM_STAGE);
    }

    // A listener may have moved the child into another container already:
    // then it is no longer ours to detach.
    if (child->parent() == this) {
        child->setParent(nullptr);
        // Searched again instead of using `index`, since listeners may have shifted the positions.
        const auto it = std::find(mChildren.begin(), mChildren.end(), child);
        if (it != mChildren.end()) mChildren.erase(it);
    }

    if (dispose) child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex, bool dispose) {
    // A negative or too large end means the last child. In an empty container it becomes -1, so
    // the loop does not run for a begin index of 0.
    if (endIndex < 0 || endIndex >= numChildren()) endIndex = numChildren() - 1;
    // Later children slide down after each removal, so the same index is removed again. Begin 1
    // and end 3 with five children removes three times at index 1 and leaves the former children 0
    // and 4.
    for (int i = beginIndex; i <= endIndex; ++i) removeChildAt(beginIndex, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) throw RangeError(INVALID_CHILD_INDEX);
    return mChildren[static_cast<std::size_t>(index)];
}

// Searches direct children only, and the first match in list order wins. Without a name it finds
// the first unnamed child; an empty name matches only an empty name.
std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(std::optional<std::string_view> name) const {
    for (const std::shared_ptr<DisplayObject>& child : mChildren) {
        const std::optional<std::string>& childName = child->name();
        if (childName.has_value() == name.has_value() && (!name || *childName == *name)) return child;
    }
    return nullptr;
}

// Compares by identity in linear time and reports a missing child as -1 instead of throwing.
int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
    const int oldIndex = getChildIndex(child);
    if (oldIndex == index) return;
    if (oldIndex == -1) throw ArgumentError(NOT_A_CHILD);
    if (index < 0) throw RangeError(INVALID_CHILD_INDEX);

    // `index` is the position after the child has been taken out: moving A to 2 in A, B, C, D
    // first leaves B, C, D and then gives B, C, A, D. An index past the end puts the child last.
    std::shared_ptr<DisplayObject> moving = std::move(mChildren[static_cast<std::size_t>(oldIndex)]);
    mChildren.erase(mChildren.begin() + oldIndex);
    const std::size_t position = std::min(static_cast<std::size_t>(index), mChildren.size());
    mChildren.insert(mChildren.begin() + static_cast<std::ptrdiff_t>(position), std::move(moving));
}

void DisplayObjectContainer::swapChildren(const DisplayObject* child1, const DisplayObject* child2) {
    const int index1 = getChildIndex(child1);
    const int index2 = getChildIndex(child2);
    if (index1 == -1 || index2 == -1) throw ArgumentError(NOT_A_CHILD);
    swapChildrenAt(index1, index2);
}

// Both lookups check their range before anything is written, so a bad second index leaves the
// order untouched.
void DisplayObjectContainer::swapChildrenAt(int index1, int index2) {
    std::shared_ptr<DisplayObject> child1 = getChildAt(index1);
    std::shared_ptr<DisplayObject> child2 = getChildAt(index2);
    mChildren[static_cast<std::size_t>(index1)] = std::move(child2);
    mChildren[static_cast<std::size_t>(index2)] = std::move(child1);
}

void DisplayObjectContainer::sortChildren(
    const std::function<double(const DisplayObject&, const DisplayObject&)>& compare) {
    // Clears the buffer also when `compare` throws; otherwise the static buffer would go on owning
    // children after the sort.
    struct ClearBuffer {
        ~ClearBuffer() { sSortBuffer.clear(); }
    } clearBuffer;
    sSortBuffer.resize(mChildren.size());
    mergeSort(mChildren, compare, 0, mChildren.size(), sSortBuffer);
}

// Sorts the `length` entries from `startIndex` by halves; a length of 5 splits into 2 and 3. The
// buffer is filled from 0 at each level, which works because both recursive calls have finished
// with it before the merge starts.
void DisplayObjectContainer::mergeSort(std::vector<std::shared_ptr<DisplayObject>>& input,
                                       const std::function<double(const DisplayObject&, const DisplayObject&)>& compare,
                                       std::size_t startIndex, std::size_t length,
                                       std::vector<std::shared_ptr<DisplayObject>>& buffer) {
    if (length <= 1) return;
    const std::size_t halfLength = length / 2;
    const std::size_t endIndex = startIndex + length;
    const std::size_t rightStart = startIndex + halfLength;
    mergeSort(input, compare, startIndex, halfLength, buffer);
    mergeSort(input, compare, rightStart, length - halfLength, buffer);

    std::size_t left = startIndex;
    std::size_t right = rightStart;
    for (std::size_t i = 0; i < length; ++i) {
        // On a tie the left entry is taken, which keeps the sort stable: children that compare
        // equal keep their relative drawing order.
        const bool takeLeft = left < rightStart && (right == endIndex || compare(*input[left], *input[right]) <= 0);
        // Copied, not moved, so that the list still holds each child if `compare` throws during
        // the merge.
        buffer[i] = takeLeft ? input[left++] : input[right++];
    }
    for (std::size_t i = 0; i < length; ++i) input[startIndex + i] = std::move(buffer[i]);
}

// Climbs from the child upwards. A container contains itself, and null is contained nowhere.
bool DisplayObjectContainer::contains(const DisplayObject* child) const {
    for (const DisplayObject* current = child; current; current = current->parent())
        if (current == this) return true;
    return false;
}

// Listeners are collected first and called afterwards, so changes they make to the tree do not
// disturb the walk. An object that gains its listener during the dispatch is not reached by this
// broadcast.
void DisplayObjectContainer::broadcastEvent(Event& event) {
    if (event.bubbles()) throw ArgumentError("Broadcast of bubbling events is prohibited");

    const StackMark<std::vector<std::shared_ptr<DisplayObject>>> segment(sBroadcastListeners);
    getChildEventListeners(this, event.type(), sBroadcastListeners);
    // Fixed before dispatching. If this broadcast holds entries 0 to 2, a nested one works from 3
    // upwards and cuts the stack back to 3 when it ends.
    const std::size_t toIndex = sBroadcastListeners.size();

    for (std::size_t i = segment.size(); i < toIndex; ++i) {
        // A copy: a nested broadcast may grow (and move) the shared stack.
        const std::shared_ptr<DisplayObject> listener = sBroadcastListeners[i];
        listener->dispatchEvent(event);
    }
}

void DisplayObjectContainer::broadcastEventWith(std::string_view type, std::any data) {
    std::unique_ptr<Event> event = Event::fromPool(type, false, std::move(data));
    // Hands the event back to the pool even when a listener throws. Listeners must not keep the
    // event beyond the call.
    struct Return {
        std::unique_ptr<Event>& event;
        ~Return() { Event::toPool(std::move(event)); }
    } returnEvent{event};
    broadcastEvent(*event);
}

// Collects depth first, a container ahead of its children and these in list order. An object with
// a listener must be owned by a shared_ptr, or sharedFromThis throws.
void DisplayObjectContainer::getChildEventListeners(DisplayObject* object, std::string_view type,
                                                    std::vector<std::shared_ptr<DisplayObject>>& listeners) {
    if (object->hasEventListener(type)) listeners.push_back(object->sharedFromThis());
    if (DisplayObjectContainer* container = asContainer(object)) {
        for (const std::shared_ptr<DisplayObject>& child : container->mChildren)
            getChildEventListeners(child.get(), type, listeners);
    }
}

platform::Rectangle DisplayObjectContainer::getBounds(const DisplayObject* targetSpace,
                                                      platform::Rectangle* result) const {
    platform::Rectangle bounds;
    const std::size_t numChildren = mChildren.size();

    // An empty container still has a place: a rectangle of zero size at its own origin, mapped
    // into the target space.
    if (numChildren == 0) {
        const platform::Matrix matrix = getTransformationMatrix(targetSpace);
        const platform::Point origin = MatrixUtil::transformCoords(matrix, 0.0, 0.0);
        bounds.setTo(origin.x, origin.y, 0.0, 0.0);
    } else if (numChildren == 1) {
        bounds = mChildren[0]->getBounds(targetSpace);
    } else {
        double minX = std::numeric_limits<double>::max();
        // The lowest double is the negated max(); min() is the smallest positive normal value and
        // would be wrong for negative coordinates.
        double maxX = -std::numeric_limits<double>::max();
        double minY = std::numeric_limits<double>::max();
        double maxY = -std::numeric_limits<double>::max();
        for (const std::shared_ptr<DisplayObject>& child : mChildren) {
            // Each child measures itself directly in the target space. Transforming a finished box
            // instead could enlarge it under rotation.
            const platform::Rectangle childBounds = child->getBounds(targetSpace);
            minX = std::min(minX, childBounds.x);
            maxX = std::max(maxX, childBounds.right());
            minY = std::min(minY, childBounds.y);
            maxY = std::max(maxY, childBounds.bottom());
        }
        bounds.setTo(minX, minY, maxX - minX, maxY - minY);
    }

    if (result) *result = bounds;
    return bounds;
}

DisplayObject* DisplayObjectContainer::hitTest(const platform::Point& localPoint, bool forTouch) {
    // A hidden or untouchable container shuts its whole subtree off from touches, whatever the
    // children's own flags say.
    if (forTouch && (!visible() || !touchable())) return nullptr;

    // From the topmost child down, so the object drawn last wins where several overlap. The
    // container does not return itself: a point that misses the children gives null.
    for (std::size_t i = mChildren.size(); i > 0; --i) {
        DisplayObject* child = mChildren[i - 1].get();
        // Maps from this container's space into the child's, the direction the child's hitTest
        // expects.
        const platform::Matrix matrix = getTransformationMatrix(child);
        const platform::Point childPoint = MatrixUtil::transformCoords(matrix, localPoint.x, localPoint.y);
        if (DisplayObject* target = child->hitTest(childPoint, forTouch)) return target;
    }
    return nullptr;
}

// Mirrors what render draws, so the two must change together. On false the vector may already hold
// part of the state and must not be compared.
bool DisplayObjectContainer::appendRenderState(std::vector<std::uint64_t>& state) const {
    appendStateBits(state, alpha());
    appendStateBits(state, std::string_view(blendMode()));
    state.push_back(static_cast<std::uint64_t>(mChildren.size()));
    for (const std::shared_ptr<DisplayObject>& child : mChildren) {
        if (!child->hasVisibleArea()) {
            // render skips such a child, so one zero stands for it and changes inside it do not
            // count as a difference.
            state.push_back(0);
            continue;
        }
        if (child->filter()) return false;
        // The placement is appended here because the child's own state leaves it out.
        appendStateBits(state, child->transformationMatrix());
        if (!child->appendRenderState(state)) return false;
    }
    return true;
}

void DisplayObjectContainer::render(RenderSupport& support, double parentAlpha) {
    // Alpha multiplies down the tree: 0.5 in a parent drawn at 0.5 gives its children 0.25.
    const double alpha = parentAlpha * this->alpha();
    // Kept as a copy, because the support's mode is changed for each child and has to be put back
    // afterwards.
    const std::string blendMode = support.blendMode();
    const std::size_t numChildren = mChildren.size();

    // The first bound keeps children added while drawing from prolonging the pass; the second
    // stops it if the list has shrunk.
    for (std::size_t i = 0; i < numChildren && i < mChildren.size(); ++i) {
        const std::shared_ptr<DisplayObject> child = mChildren[i];
        if (!child->hasVisibleArea()) continue;

        support.pushMatrix();
        support.transformMatrix(*child);
        support.setBlendMode(child->blendMode());

        // A filter takes over the drawing of the child and receives the same accumulated alpha.
        if (const std::shared_ptr<FragmentFilter> filter = child->filter())
            filter->render(*child, support, alpha);
        else
            child->render(support, alpha);

        // Restores blend mode and matrix so that the next sibling starts from this container's
        // state.
        support.setBlendMode(blendMode);
        support.popMatrix();
    }
}

}  // namespace engine
