/*
 * Holds a list of touches as an event, answers which of them concern a given object, and delivers
 * the event along bubble chains. The constructors put one shared list into both the event's data
 * and mTouches, and getTouches reads it there. getTouch and interactsWith collect through
 * getTouches into the static scratch sTouches, so each trims it back to the length it found.
 * dispatch may be called several times on one event: mVisitedObjects carries over from chain to
 * chain.
 */
#include "engine/events/TouchEvent.h"

#include "engine/display/DisplayObject.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchPhase.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

std::shared_ptr<const TouchList> orEmpty(std::shared_ptr<const TouchList> touches) {
    return touches ? std::move(touches) : std::make_shared<const TouchList>();
}

// Touches on a list up to this long are walked for every question: filing
// them costs more than the few walks a pass makes.
constexpr std::size_t WALKED_TOUCHES = 64;

}  // namespace

TouchList TouchEvent::sTouches;

// Moves the list into a new shared one: later changes to the caller's list do not reach the event,
// though the Touch objects themselves are still shared.
TouchEvent::TouchEvent(std::string_view type, TouchList touches, bool shiftKey, bool ctrlKey, bool bubbles)
    : TouchEvent(type, std::make_shared<const TouchList>(std::move(touches)), shiftKey, ctrlKey, bubbles) {}

TouchEvent::TouchEvent(std::string_view type, std::shared_ptr<const TouchList> touches, bool shiftKey,
                       bool ctrlKey, bool bubbles)
    : Event(type, bubbles, orEmpty(touches)), mShiftKey(shiftKey), mCtrlKey(ctrlKey) {
    // The cast needs exactly the type that orEmpty returns; any other stored type makes any_cast
    // throw.
    mTouches = std::any_cast<std::shared_ptr<const TouchList>>(data());
    // Taken once, here: a touch added to a shared list later does not move the event's timestamp.
    for (const auto& touch : *mTouches)
        if (touch && touch->timestamp() > mTimestamp) mTimestamp = touch->timestamp();
}

TouchList TouchEvent::getTouches(const DisplayObject* target, std::optional<std::string_view> phase) const {
    TouchList result;
    getTouches(target, phase, result);
    return result;
}

TouchList& TouchEvent::getTouches(const DisplayObject* target, std::optional<std::string_view> phase,
                                  TouchList& result) const {
    // The name is matched once; only a name outside the set is compared as text.
    const TouchPhase::Kind kind = phase ? TouchPhase::kindOf(*phase) : TouchPhase::Kind::Other;
    const auto matches = [&](const Touch& touch) {
        if (!phase) return true;
        if (kind != TouchPhase::Kind::Other) return touch.phaseKind() == kind;
        return touch.phase() == *phase;
    };
    const TouchList& touches = *mTouches;
    // A null target is walked at any length, which leaves the answer to isTouching; the index is
    // keyed by chain members only.
    if (touches.size() <= WALKED_TOUCHES || !target) {
        for (const auto& touch : touches)
            if (touch && touch->isTouching(target) && matches(*touch)) result.push_back(touch);
        return result;
    }
    const ChainIndex& index = chainIndex();
    const auto filed = index.touchesOf.find(target);
    if (filed == index.touchesOf.end()) return result;
    // Null touches are never filed, so these positions can be dereferenced without a check.
    for (const std::uint32_t i : filed->second)
        if (matches(*touches[i])) result.push_back(touches[i]);
    return result;
}

const TouchEvent::ChainIndex& TouchEvent::chainIndex() const {
    const TouchList& touches = *mTouches;
    ChainIndex& index = mChainIndex;
    // The size alone is not enough: one touch removed and another added leaves it equal while the
    // positions mean other touches.
    if (index.filled && index.version == Touch::chainsVersion() && index.size == touches.size()) return index;
    index.touchesOf.clear();
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (!touches[i]) continue;
        for (const auto& member : touches[i]->bubbleChain()) {
            // Positions are filed in ascending order, so comparing with the last one is enough to
            // find a duplicate.
            std::vector<std::uint32_t>& filed = index.touchesOf[member.get()];
            // A chain names an object once, but the same touch is filed once however it is named.
            if (filed.empty() || filed.back() != i) filed.push_back(static_cast<std::uint32_t>(i));
        }
    }
    index.version = Touch::chainsVersion();
    index.size = touches.size();
    index.filled = true;
    return index;
}

std::shared_ptr<Touch> TouchEvent::getTouch(const DisplayObject* target, std::optional<std::string_view> phase,
                                            std::int32_t id) const {
    // Collected behind whatever an outer call still holds there.
    const std::size_t start = sTouches.size();
    getTouches(target, phase, sTouches);
    for (std::size_t i = start; i < sTouches.size(); ++i)
        if (id < 0 || sTouches[i]->id() == id) {
            // Copied before the trim, which destroys the scratch slot it came from.
            std::shared_ptr<Touch> found = sTouches[i];
            sTouches.resize(start);
            return found;
        }
    sTouches.resize(start);
    return nullptr;
}

bool TouchEvent::interactsWith(const DisplayObject* target) const {
    const std::size_t start = sTouches.size();
    getTouches(target, std::nullopt, sTouches);
    bool result = false;
    for (std::size_t i = sTouches.size(); i > start; --i)
        if (sTouches[i - 1]->phaseKind() != TouchPhase::Kind::Ended) {
            result = true;
            break;
        }
    sTouches.resize(start);
    return result;
}

void TouchEvent::dispatch(const Touch::BubbleChain& chain) {
    if (chain.empty()) return;
    const std::size_t chainLength = bubbles() ? chain.size() : 1;
    EventDispatcher* previousTarget = target();
    setTarget(chain.front().get());

    // Restores the target on every way out, also when a listener throws.
    struct Restore {
        TouchEvent& event;
        EventDispatcher* target;
        ~Restore() { event.setTarget(target); }
    } restore{*this, previousTarget};

    for (std::size_t i = 0; i < chainLength; ++i) {
        EventDispatcher* member = chain[i].get();
        if (std::find(mVisitedObjects.begin(), mVisitedObjects.end(), member) != mVisitedObjects.end()) continue;
        const bool stop = member->invokeEvent(*this);
        // Recorded before the stop is acted on, so the object that stopped the event also counts
        // as reached. The ancestors behind it do not.
        mVisitedObjects.push_back(member);
        if (stop) break;
    }
}

}  // namespace engine
