#pragma once

#include "engine/events/Event.h"
#include "engine/events/Touch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class DisplayObject;
class EventDispatcher;

using TouchList = std::vector<std::shared_ptr<Touch>>;

// The "touch" event: delivered once per processing pass of the touch
// processor to every touched object and its ancestors. It carries all current
// touches and the modifier keys, and picks the touches that concern a given
// object.
//
// Delivery (dispatch) walks one touch's chain at a time, and the event
// remembers every object whose listeners it has reached: an object on several
// chains of one pass hears the event once. The stop flags are not cleared
// between the chains of a pass.
//
// The event's data is the list it was made with; the processor hands it its
// own live list of current touches, shared, so the event sees the touches as
// they are and stays valid after the processor has gone.
//
// Picking a target's touches walks the list, once per listener that asks. On
// a long list (a burst of fingers) that walk would cost the listeners of a
// pass touches × objects; there the event instead files the touches once by
// the objects on their chains and answers from that, refiling whenever the
// list or a chain changed since (Touch::chainsVersion).
class TouchEvent : public Event {
public:
    static constexpr std::string_view TOUCH = "touch";

    TouchEvent(std::string_view type, TouchList touches, bool shiftKey = false, bool ctrlKey = false,
               bool bubbles = true);
    // engine-internal: shares the given list instead of copying it; a null
    // list is taken as an empty one.
    TouchEvent(std::string_view type, std::shared_ptr<const TouchList> touches, bool shiftKey = false,
               bool ctrlKey = false, bool bubbles = true);

    // The touches whose chain holds `target` and, when a phase is given,
    // whose phase equals it, in the event's order.
    [[nodiscard]] TouchList getTouches(const DisplayObject* target,
                                       std::optional<std::string_view> phase = std::nullopt) const;
    // The same, appended to `result` (not emptied first); returns `result`.
    TouchList& getTouches(const DisplayObject* target, std::optional<std::string_view> phase,
                          TouchList& result) const;
    // The first touch of getTouches(target, phase); with an id of 0 or more,
    // the first of them with that id. Null when there is none.
    [[nodiscard]] std::shared_ptr<Touch> getTouch(const DisplayObject* target,
                                                  std::optional<std::string_view> phase = std::nullopt,
                                                  std::int32_t id = -1) const;
    // Whether any touch of the target is in a phase other than "ended"
    // (a hovering mouse counts).
    [[nodiscard]] bool interactsWith(const DisplayObject* target) const;

    // engine-internal: delivers the event along one chain (only its first
    // member when the event does not bubble), skipping objects already
    // reached in this event's life. The target is the chain's first member
    // meanwhile and is restored afterwards, also to null.
    void dispatch(const Touch::BubbleChain& chain);

    // Seconds: the latest timestamp among the touches, -1 without touches.
    [[nodiscard]] double timestamp() const { return mTimestamp; }
    // A new list holding the event's touches.
    [[nodiscard]] TouchList touches() const { return *mTouches; }
    [[nodiscard]] bool shiftKey() const { return mShiftKey; }
    [[nodiscard]] bool ctrlKey() const { return mCtrlKey; }

protected:
    [[nodiscard]] std::string_view className() const override { return "TouchEvent"; }

private:
    bool mShiftKey;
    bool mCtrlKey;
    double mTimestamp = -1.0;
    std::vector<const EventDispatcher*> mVisitedObjects;  // compared only, never called through
    std::shared_ptr<const TouchList> mTouches;            // also the event's data

    // The positions in mTouches of the touches whose chain holds each object,
    // in list order; valid while Touch::chainsVersion() and the list's size
    // are what they were when it was filled.
    struct ChainIndex {
        std::unordered_map<const EventDispatcher*, std::vector<std::uint32_t>> touchesOf;
        std::uint64_t version = 0;
        std::size_t size = 0;
        bool filled = false;
    };
    [[nodiscard]] const ChainIndex& chainIndex() const;
    mutable ChainIndex mChainIndex;

    // getTouch's and interactsWith's scratch; empty between calls. Main thread only.
    static TouchList sTouches;
};

}  // namespace engine
