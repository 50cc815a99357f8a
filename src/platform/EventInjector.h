#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Puts synthetic events into the native event queue, as if the window system
// had sent them; the native stage handles them at its next step. Tests and
// tools use it; nothing in the game does.
class EventInjector {
public:
    enum class WindowChange { FocusGained, FocusLost, Minimized, Restored };
    enum class FingerAction { Down, Move, Up };
    // The SDL touch device that injected fingers belong to.
    static constexpr std::int64_t TOUCH_DEVICE = 1;
    // The device of the touches SDL makes from the mouse (SDL_MOUSE_TOUCHID).
    static constexpr std::int64_t MOUSE_ECHO_DEVICE = -1;

    EventInjector() = delete;

    // The window was closed.
    static void pushQuit();
    // A key by its SDL key name ("A", "Left Shift", "Return", "Keypad 5");
    // PlatformError for an unknown name.
    static void pushKey(bool down, std::string_view keyName, bool shift = false, bool ctrl = false,
                        bool alt = false);
    static void pushWindowChange(WindowChange change);
    // The window is resized to width × height pixels, which queues the size
    // change event the window system would send (PlatformError with no stage).
    static void pushResize(int width, int height);

    // A finger at a point of the native stage (pixels); the point is sent as
    // SDL does, as 0..1 of the current stage size. fingerId is SDL's id for
    // the finger, any value; device is SDL's touch device id.
    static void pushFinger(FingerAction action, std::int64_t fingerId, double stageX, double stageY,
                           float pressure = 1.0f, std::int64_t device = TOUCH_DEVICE);
    // The left mouse button at a stage point. fromTouch marks the event as
    // SDL's echo of a touch (which == SDL_TOUCH_MOUSEID), as SDL adds on a
    // touch screen.
    static void pushMouseButton(bool down, double stageX, double stageY, bool fromTouch = false);
    static void pushMouseMotion(double stageX, double stageY, bool fromTouch = false);
    // The pointer left or entered the window.
    static void pushMouseLeave();
    static void pushMouseEnter();
    // The modifier keys held from now on, as SDL reports them to readers of
    // its keyboard state (pushKey does not change that state).
    static void setModifiers(bool shift, bool ctrl, bool alt);
};

}  // namespace platform
