#pragma once

#include "platform/NativeListener.h"
#include "platform/NativeStage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

union SDL_Event;

namespace platform {

// Turns SDL's finger and mouse events into the native stage's touch and mouse
// events (NativeTouchEvent, NativeMouseEvent, "mouseLeave"). They are
// dispatched while the stage reads SDL's queue at the start of a frame, so
// a listener (the engine) queues them and handles them in that frame's
// "enterFrame".
//
// Fingers. SDL reports a finger's position as 0..1 of the window; it becomes
// native stage pixels (x · stageWidth, y · stageHeight). Each finger gets the
// smallest free touchPointID from FIRST_TOUCH_POINT_ID up, kept until it
// lifts: 0 is the mouse's id in the engine and 1 its simulated second finger,
// so no finger ever shares an id with either. Touch events are dispatched
// only while Multitouch's input mode is "touchPoint".
//
// A burst of fingers (a script may put 60000 down in one frame) costs the
// same per finger as one: fingers are found by a hash of their SDL ids, and
// the free ids are every id from mNextTouchPointID up plus the lifted ones
// below it, kept in a min-heap, so the smallest free id is its top.
//
// The primary touch point is the finger that goes down while no other finger
// is down and the mouse button is up. It is reported twice, so that code that
// reads only the mouse follows it too: as touch events with
// isPrimaryTouchPoint, and as the mouse ("mouseDown", "mouseMove" with the
// button down, "mouseUp"). A consumer
// that takes both kinds must therefore skip primary touch events when
// Mouse::supportsCursor() (the engine does), and one finger still makes one
// touch. While the primary finger is down it owns the mouse: the real
// mouse's events are dropped, so it cannot become a second touch with the
// mouse's id.
//
// SDL's own echoes are dropped: the mouse events it makes from touches
// (which == SDL_TOUCH_MOUSEID) and the touches it makes from the mouse
// (touchId == SDL_MOUSE_TOUCHID). The primary finger's mouse events above
// replace the first kind, so the result does not depend on SDL's hints.
//
// The mouse: the left button only; other buttons and the wheel are ignored.
// "mouseLeave" is dispatched when the pointer leaves the window; while the
// button is held it waits for the release (after its "mouseUp"), and is
// forgotten if the pointer comes back first.
//
// Modifier keys (ctrl, alt, shift) are SDL's state when the event is read.
//
// Deactivation: the engine ends every touch itself when the application is
// deactivated, so nothing is dispatched here for it. The fingers down at that
// moment are marked interrupted: their later moves and their lift dispatch no
// touch events (a move would revive an ended touch as one without target).
// The primary finger goes on acting as the mouse until it lifts, as a held
// mouse button would, so the mouse's "mouseUp" is not lost.
class Input {
public:
    static constexpr std::int32_t FIRST_TOUCH_POINT_ID = 2;

    // Registers on the stage; the stage must outlive this object.
    explicit Input(NativeStage& stage);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Fingers down now (interrupted ones included).
    [[nodiscard]] std::size_t fingerCount() const { return mFingers.size(); }
    // Whether the real mouse's left button is down.
    [[nodiscard]] bool mouseButtonDown() const { return mMouseDown; }

private:
    struct FingerKey {
        std::int64_t touchId = 0;   // SDL device
        std::int64_t fingerId = 0;  // SDL finger
        bool operator==(const FingerKey&) const = default;
    };
    struct FingerKeyHash {
        [[nodiscard]] std::size_t operator()(const FingerKey& key) const;
    };
    struct Finger {
        FingerKey key;
        std::int32_t touchPointID = 0;
        double stageX = 0.0;  // native stage pixels, last reported
        double stageY = 0.0;
        bool primary = false;
        bool interrupted = false;
    };

    void onSdlEvent(const SDL_Event& event);
    void onFinger(const SDL_Event& event);
    void onMouseButton(const SDL_Event& event);
    void onMouseMotion(const SDL_Event& event);
    void onMouseLeave();
    void onDeactivate();
    [[nodiscard]] Finger* findFinger(const FingerKey& key);
    // Takes the smallest free id; releaseTouchPointID gives it back.
    [[nodiscard]] std::int32_t takeTouchPointID();
    void releaseTouchPointID(std::int32_t id);
    [[nodiscard]] bool primaryFingerDown() const { return mPrimaryFingerDown; }
    void dispatchTouch(const char* type, const Finger& finger, double pressure);
    void dispatchMouse(const char* type, double stageX, double stageY, bool buttonDown);

    NativeStage& mStage;
    NativeStage::SdlEventHandlerPtr mSdlHandler;
    NativeListenerPtr mDeactivateListener;
    std::unordered_map<FingerKey, Finger, FingerKeyHash> mFingers;  // the fingers down
    // Free ids below mNextTouchPointID, smallest on top; every id from
    // FIRST_TOUCH_POINT_ID below mNextTouchPointID is either here or a
    // finger's.
    std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>> mFreedTouchPointIDs;
    std::int32_t mNextTouchPointID = FIRST_TOUCH_POINT_ID;  // no finger has it or any above
    bool mPrimaryFingerDown = false;
    bool mMouseDown = false;       // real mouse, left button
    bool mLeavePending = false;    // the pointer left while the button was held
};

}  // namespace platform
