#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Touch input settings of the program. The input mode decides whether
// fingers are reported as touch events (MultitouchInputMode::TOUCH_POINT);
// it starts as MultitouchInputMode::GESTURE (only the mouse is reported)
// until the program asks for touch points.
class Multitouch {
public:
    Multitouch() = delete;

    [[nodiscard]] static const std::string& inputMode();
    // One of the MultitouchInputMode names; anything else is a
    // std::invalid_argument and the mode stays as it was.
    static void setInputMode(std::string_view mode);

    // Whether a touch device is attached (SDL reports one), unless overridden.
    [[nodiscard]] static bool supportsTouchEvents();
    static void setSupportsTouchEvents(std::optional<bool> value);

    // Input mode back to "gesture", overrides cleared (test set-up).
    static void resetForTest();
};

}  // namespace platform
