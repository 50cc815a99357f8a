#pragma once

namespace platform {

// Names of the pointer's looks, for Mouse::setCursor.
class MouseCursor {
public:
    MouseCursor() = delete;

    static constexpr const char* AUTO = "auto";      // the system's choice (an arrow)
    static constexpr const char* ARROW = "arrow";
    static constexpr const char* BUTTON = "button";  // a hand: something to press
    static constexpr const char* HAND = "hand";
    static constexpr const char* IBEAM = "ibeam";
};

}  // namespace platform
