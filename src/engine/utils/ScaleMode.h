#pragma once

#include <string_view>

namespace engine {

// Names of the ways a rectangle is fitted into another (RectangleUtil::fit).
// Static members only; names are case-sensitive.
class ScaleMode {
public:
    // Always throws AbstractClassError: there are no instances.
    ScaleMode();

    // Keep the original size.
    static constexpr const char* NONE = "none";
    // Scale up to fill the target completely; parts may stick out.
    static constexpr const char* NO_BORDER = "noBorder";
    // Scale to fit the whole rectangle inside the target; borders may remain.
    static constexpr const char* SHOW_ALL = "showAll";

    [[nodiscard]] static bool isValid(std::string_view scaleMode);
};

}  // namespace engine
