/*
 * Feeds the stage's listeners with touch and mouse events made from raw SDL events. The stage
 * hands each SDL event to onSdlEvent, which sorts it by kind; the handler for that kind updates
 * the finger table and the button flags and then sends the result through dispatchTouch or
 * dispatchMouse. Finger and mouse handlers share mPrimaryFingerDown and mMouseDown, which decide
 * whether a finger or the real mouse drives the mouse events. State is changed before anything is
 * dispatched, because a listener may bring further events into this object.
 */
#include "platform/Input.h"

#include "platform/Multitouch.h"
#include "platform/MultitouchInputMode.h"
#include "platform/NativeEvent.h"
#include "platform/NativeMouseEvent.h"
#include "platform/NativeTouchEvent.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// SDL2 reports no contact size; 1 pixel stands for "unknown", as for the mouse.
constexpr double UNKNOWN_CONTACT_SIZE = 1.0;  // pixels

// Drivers report 0..1; anything else (NaN from a broken driver) is read as a
// plain touch.
double sanePressure(float pressure) {
    // Must come before the clamp, which would return NaN unchanged. Finite values are only
    // limited: 1.5 gives 1.0 and -0.5 gives 0.0.
    if (!std::isfinite(pressure)) return 1.0;
    return std::clamp(static_cast<double>(pressure), 0.0, 1.0);
}

// Asked at each event, not stored, so a mode change during a touch counts from that finger's next
// event.
bool touchPointMode() { return Multitouch::inputMode() == MultitouchInputMode::TOUCH_POINT; }

}  // namespace

// Both callbacks hold this, so the object must stay at one address, and the returned handles are
// kept for the destructor.
Input::Input(NativeStage& stage) : mStage(stage) {
    mSdlHandler = mStage.addSdlEventHandler([this](const SDL_Event& event) { onSdlEvent(event); });
    mDeactivateListener = mStage.addEventListener(NativeEvent::DEACTIVATE, [this](NativeEvent&) { onDeactivate(); });
}

// Without these removals the stage would go on calling lambdas that point to a destroyed object.
Input::~Input() {
    mStage.removeSdlEventHandler(mSdlHandler);
    mStage.removeEventListener(NativeEvent::DEACTIVATE, mDeactivateListener);
}

void Input::onSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            onFinger(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            onMouseButton(event);
            break;
        case SDL_MOUSEMOTION:
            onMouseMotion(event);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                onMouseLeave();
            } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
                mLeavePending = false;
            }
            break;
        default:
            break;
    }
}

void Input::onFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& touch = event.tfinger;
    if (touch.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's echo of the mouse
    // Both ids are needed: two devices may each number a finger 0.
    const FingerKey key{touch.touchId, touch.fingerId};
    Finger* finger = findFinger(key);

    if (event.type == SDL_FINGERDOWN) {
        if (finger != nullptr) return;  // already down: a driver repeat
        Finger added;
        added.key = key;
        // Must be worked out before the emplace below, after which mFingers is never empty.
        added.primary = mFingers.empty() && !mMouseDown;
        added.touchPointID = takeTouchPointID();
        finger = &mFingers.emplace(key, added).first->second;
        if (added.primary) mPrimaryFingerDown = true;
    } else if (finger == nullptr) {
        return;  // a finger that went down before this object existed
    }

    // A non-finite coordinate keeps the finger's last place (0 for a new one).
    if (std::isfinite(touch.x)) finger->stageX = static_cast<double>(touch.x) * mStage.stageWidth();
    // For example, y = 0.25 on a stage 600 pixels high gives 150.
    if (std::isfinite(touch.y)) finger->stageY = static_cast<double>(touch.y) * mStage.stageHeight();
    const double pressure = sanePressure(touch.pressure);

    // Copy: dispatching may run listeners that make this object see more events.
    const Finger current = *finger;
    if (event.type == SDL_FINGERUP) {
        // Erase first: releaseTouchPointID checks whether mFingers is empty to see if this was the
        // last finger.
        mFingers.erase(key);
        releaseTouchPointID(current.touchPointID);
        if (current.primary) mPrimaryFingerDown = false;
    }

    const char* touchType = event.type == SDL_FINGERDOWN   ? NativeTouchEvent::TOUCH_BEGIN
                            : event.type == SDL_FINGERUP ? NativeTouchEvent::TOUCH_END
                                                         : NativeTouchEvent::TOUCH_MOVE;
    // For a primary finger the touch event goes out before its mouse twin.
    if (!current.interrupted && touchPointMode()) dispatchTouch(touchType, current, pressure);
    if (current.primary) {
        const char* mouseType = event.type == SDL_FINGERDOWN   ? NativeMouseEvent::MOUSE_DOWN
                                : event.type == SDL_FINGERUP ? NativeMouseEvent::MOUSE_UP
                                                             : NativeMouseEvent::MOUSE_MOVE;
        dispatchMouse(mouseType, current.stageX, current.stageY, event.type != SDL_FINGERUP);
    }
}

void Input::onMouseButton(const SDL_Event& event) {
    const SDL_MouseButtonEvent& button = event.button;
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
    if (primaryFingerDown()) return;  // the primary finger owns the mouse
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Set even before the "mouseDown" goes out, so a finger landing from then on is not primary.
    mMouseDown = down;
    dispatchMouse(down ? NativeMouseEvent::MOUSE_DOWN : NativeMouseEvent::MOUSE_UP, button.x, button.y, down);
    if (!down && mLeavePending) {
        // Cleared before dispatching, so the leave is sent once even if a listener brings in more
        // events.
        mLeavePending = false;
        NativeEvent leave(NativeEvent::MOUSE_LEAVE);
        mStage.dispatchEvent(leave);
    }
}

void Input::onMouseMotion(const SDL_Event& event) {
    const SDL_MouseMotionEvent& motion = event.motion;
    if (motion.which == SDL_TOUCH_MOUSEID || primaryFingerDown()) return;
    dispatchMouse(NativeMouseEvent::MOUSE_MOVE, motion.x, motion.y, mMouseDown);
}

void Input::onMouseLeave() {
    // Dropped, not postponed: no leave follows when the finger lifts.
    if (primaryFingerDown()) return;
    if (mMouseDown) {
        mLeavePending = true;
        return;
    }
    NativeEvent leave(NativeEvent::MOUSE_LEAVE);
    mStage.dispatchEvent(leave);
}

void Input::onDeactivate() {
    // The fingers stay in the table and keep their ids, so a finger added while one of them is
    // down is not primary.
    for (auto& [key, finger] : mFingers) finger.interrupted = true;
}

std::size_t Input::FingerKeyHash::operator()(const FingerKey& key) const {
    // The two SDL ids mixed (splitmix64's finaliser), so that fingers of one
    // device numbered 0, 1, 2, ... spread over the buckets.
    std::uint64_t h = static_cast<std::uint64_t>(key.fingerId) * 0x9E3779B97F4A7C15ULL ^
                      static_cast<std::uint64_t>(key.touchId);
    // The shifts bring high bits down to the low ones, and the odd multipliers lose no
    // information; overflow simply wraps, as the type is unsigned.
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return static_cast<std::size_t>(h);
}

// The pointer survives later insertions, since unordered_map does not move its elements, but not
// the erasing of that finger.
Input::Finger* Input::findFinger(const FingerKey& key) {
    const auto it = mFingers.find(key);
    return it != mFingers.end() ? &it->second : nullptr;
}

std::int32_t Input::takeTouchPointID() {
    // Freed ids all lie below mNextTouchPointID, so a new number is taken only when none is left.
    if (mFreedTouchPointIDs.empty()) return mNextTouchPointID++;
    const std::int32_t id = mFreedTouchPointIDs.top();
    mFreedTouchPointIDs.pop();
    return id;
}

void Input::releaseTouchPointID(std::int32_t id) {
    if (mFingers.empty()) {
        // Every id is free again: start over, so the heap never outgrows the
        // largest burst of fingers down at once.
        mFreedTouchPointIDs = {};
        mNextTouchPointID = FIRST_TOUCH_POINT_ID;
    } else if (id + 1 == mNextTouchPointID) {
        // With 2, 3 and 4 down, lifting 3 puts it in the heap and lifting 4 lowers the next id
        // from 5 to 4; the next finger gets 3, the one after it 4.
        --mNextTouchPointID;
    } else {
        mFreedTouchPointIDs.push(id);
    }
}

void Input::dispatchTouch(const char* type, const Finger& finger, double pressure) {
    const SDL_Keymod mods = SDL_GetModState();
    NativeTouchEvent touch(type, finger.touchPointID, finger.primary, finger.stageX, finger.stageY,
                           UNKNOWN_CONTACT_SIZE, UNKNOWN_CONTACT_SIZE, pressure, (mods & KMOD_CTRL) != 0,
                           (mods & KMOD_ALT) != 0, (mods & KMOD_SHIFT) != 0);
    mStage.dispatchEvent(touch);
}

// The caller supplies buttonDown, since for a primary finger mMouseDown stays false.
void Input::dispatchMouse(const char* type, double stageX, double stageY, bool buttonDown) {
    const SDL_Keymod mods = SDL_GetModState();
    NativeMouseEvent mouse(type, stageX, stageY, (mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0,
                           (mods & KMOD_SHIFT) != 0, buttonDown);
    mStage.dispatchEvent(mouse);
}

}  // namespace platform
