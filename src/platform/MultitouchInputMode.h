#pragma once

namespace platform {

// The values of Multitouch::inputMode().
class MultitouchInputMode {
public:
    // Fingers reach the program only as the mouse (the primary finger).
    static constexpr const char* NONE = "none";
    // Every finger is reported as touch events (and the primary one as the mouse too).
    static constexpr const char* TOUCH_POINT = "touchPoint";
    // The mode at start: fingers would be read as gestures, which this
    // program does not recognise; as with NONE only the mouse is reported.
    static constexpr const char* GESTURE = "gesture";

    MultitouchInputMode() = delete;
};

}  // namespace platform
