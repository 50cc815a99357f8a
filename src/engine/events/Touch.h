#pragma once

#include "engine/events/TouchPhase.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DisplayObject;
class EventDispatcher;
class TouchEvent;

// One finger, or the mouse (id 0), as the touch processor knows it: its
// position in stage points now and one report earlier, its phase, the display
// object it belongs to (its target) and that object's chain of ancestors.
//
// The processor reuses one Touch for every report of the same id until the
// finger ends, so a touch kept by a listener keeps changing while the finger
// is down. The touch holds its target and chain: an object removed from the
// tree (or dropped by its owner) while touched stays alive and goes on
// receiving the touch's events until the touch lets go of it.
class Touch {
public:
    // Target first, then its ancestors up to the topmost one.
    using BubbleChain = std::vector<std::shared_ptr<EventDispatcher>>;

    // Phase "hover", tap count 0, no target, pressure and size 1, the
    // positions and the timestamp unset (not-a-number).
    explicit Touch(std::int32_t id);
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    // The current position in `space`'s coordinates: the global position is
    // taken as coordinates of the space's topmost ancestor (the stage when the
    // space is on it). Fills `result` when given.
    platform::Point getLocation(const DisplayObject& space, platform::Point* result = nullptr) const;
    // The previous position in `space`'s coordinates.
    platform::Point getPreviousLocation(const DisplayObject& space, platform::Point* result = nullptr) const;
    // Current minus previous position in `space`'s coordinates.
    platform::Point getMovement(const DisplayObject& space, platform::Point* result = nullptr) const;
    // Whether `target` is the touch's target or was one of its ancestors when
    // the target was set.
    [[nodiscard]] bool isTouching(const DisplayObject* target) const;
    // "Touch <id>: globalX=<x>, globalY=<y>, phase=<phase>".
    [[nodiscard]] std::string toString() const;
    // An independent copy; its chain is built from the target's ancestors now.
    [[nodiscard]] std::shared_ptr<Touch> clone() const;

    [[nodiscard]] std::int32_t id() const { return mID; }
    [[nodiscard]] double previousGlobalX() const { return mPreviousGlobalX; }
    [[nodiscard]] double previousGlobalY() const { return mPreviousGlobalY; }

    // Stage points. A write first keeps the current value as the previous one
    // (the new value when the current one is still unset).
    [[nodiscard]] double globalX() const { return mGlobalX; }
    void setGlobalX(double value);
    [[nodiscard]] double globalY() const { return mGlobalY; }
    void setGlobalY(double value);
    [[nodiscard]] int tapCount() const { return mTapCount; }
    void setTapCount(int value) { mTapCount = value; }
    // The phase's name (as reported, even outside TouchPhase's set) and kind.
    [[nodiscard]] const std::string& phase() const { return mPhase; }
    [[nodiscard]] TouchPhase::Kind phaseKind() const { return mPhaseKind; }
    void setPhase(std::string_view value) { setPhase(TouchPhase::kindOf(value), value); }
    void setPhase(TouchPhase::Kind value) { setPhase(value, TouchPhase::nameOf(value)); }
    // A kind with its name, already matched (no look-up).
    void setPhase(TouchPhase::Kind kind, std::string_view name) {
        mPhaseKind = kind;
        mPhase.assign(name);
    }
    [[nodiscard]] DisplayObject* target() const { return mTarget.get(); }
    // A different target rebuilds the chain from its current ancestors;
    // writing the same one again changes nothing.
    void setTarget(const std::shared_ptr<DisplayObject>& value);
    // The processor's elapsed seconds at the last update.
    [[nodiscard]] double timestamp() const { return mTimestamp; }
    void setTimestamp(double value) { mTimestamp = value; }
    [[nodiscard]] double pressure() const { return mPressure; }
    void setPressure(double value) { mPressure = value; }
    // Contact size as reported (pixels for fingers, 1 for the mouse).
    [[nodiscard]] double width() const { return mWidth; }
    void setWidth(double value) { mWidth = value; }
    [[nodiscard]] double height() const { return mHeight; }
    void setHeight(double value) { mHeight = value; }

    // engine-internal: delivers the event along this touch's chain; nothing
    // without a target.
    void dispatchEvent(TouchEvent& event) const;
    // engine-internal: the chain as it is now (copy it to keep it).
    [[nodiscard]] const BubbleChain& bubbleChain() const { return mBubbleChain; }
    // engine-internal: a count that moves whenever any touch's chain changes
    // or the touch processor adds or removes a touch, so that what was worked
    // out from a list of touches and their chains can tell it is still true.
    [[nodiscard]] static std::uint64_t chainsVersion() { return sChainsVersion; }
    static void chainsChanged() { ++sChainsVersion; }

private:
    void updateBubbleChain();

    std::int32_t mID;
    double mGlobalX;
    double mGlobalY;
    double mPreviousGlobalX;
    double mPreviousGlobalY;
    int mTapCount = 0;
    std::string mPhase;
    TouchPhase::Kind mPhaseKind = TouchPhase::Kind::Hover;
    std::shared_ptr<DisplayObject> mTarget;  // held, see the class comment
    double mTimestamp;                       // seconds
    double mPressure = 1.0;
    double mWidth = 1.0;
    double mHeight = 1.0;
    BubbleChain mBubbleChain;  // as the tree was when the target was set

    // Location queries' matrix; valid only inside one query. Main thread only.
    static platform::Matrix sHelperMatrix;
    static std::uint64_t sChainsVersion;  // see chainsVersion(); main thread only
};

}  // namespace engine
