#pragma once

#include <string_view>

namespace platform {

// Puts synthetic events into the native event queue, as if the window system
// had sent them; the native stage handles them at its next step. Tests and
// tools use it; nothing in the game does.
class EventInjector {
public:
    enum class WindowChange { FocusGained, FocusLost, Minimized, Restored };

    EventInjector() = delete;

    // The window was closed.
    static void pushQuit();
    // A key by its SDL key name ("A", "Left Shift", "Return", "Keypad 5");
    // PlatformError for an unknown name.
    static void pushKey(bool down, std::string_view keyName, bool shift = false, bool ctrl = false,
                        bool alt = false);
    static void pushWindowChange(WindowChange change);
    // The window's drawable size changed to width × height pixels.
    static void pushResize(int width, int height);
};

}  // namespace platform
