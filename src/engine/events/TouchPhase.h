#pragma once

#include <string_view>

namespace engine {

// Names of the phases a touch goes through. Static members only.
class TouchPhase {
public:
    // Always throws AbstractClassError: there are no instances.
    TouchPhase();

    // The mouse is over the stage without a pressed button.
    static constexpr std::string_view HOVER = "hover";
    // The finger touched down or the button was pressed.
    static constexpr std::string_view BEGAN = "began";
    // It moved while down.
    static constexpr std::string_view MOVED = "moved";
    // It is down and did not report in this processing pass.
    static constexpr std::string_view STATIONARY = "stationary";
    // It was lifted or released.
    static constexpr std::string_view ENDED = "ended";
};

}  // namespace engine
