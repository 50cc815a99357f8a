#pragma once

#include <string>

namespace platform {

class NativeEventDispatcher;

// An event of a platform object (the native stage, a timer, the application
// object, the GPU layer). Platform objects do not bubble: an event reaches the
// listeners of its target only, highest priority first.
class NativeEvent {
public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* EXITING = "exiting";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";
    static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";
    static constexpr const char* ERROR = "error";
    // The pointer left the window (native stage); see Input.
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";
    // A sound channel played to its end (see Audio).
    static constexpr const char* SOUND_COMPLETE = "soundComplete";

    explicit NativeEvent(std::string type, bool cancelable = false);
    virtual ~NativeEvent() = default;
    NativeEvent(const NativeEvent&) = default;
    NativeEvent& operator=(const NativeEvent&) = default;

    [[nodiscard]] const std::string& type() const { return mType; }
    [[nodiscard]] bool cancelable() const { return mCancelable; }
    // The dispatcher delivering the event; null outside a dispatch.
    [[nodiscard]] NativeEventDispatcher* target() const { return mTarget; }

    // No listener after the current one receives the event. Without bubbling
    // both forms mean the same.
    void stopImmediatePropagation() { mStopped = true; }
    void stopPropagation() { mStopped = true; }
    [[nodiscard]] bool isPropagationStopped() const { return mStopped; }

    // Only a cancelable event can be prevented.
    void preventDefault();
    [[nodiscard]] bool isDefaultPrevented() const { return mDefaultPrevented; }

private:
    friend class NativeEventDispatcher;

    std::string mType;
    bool mCancelable;
    bool mStopped = false;
    bool mDefaultPrevented = false;
    NativeEventDispatcher* mTarget = nullptr;
};

}  // namespace platform
