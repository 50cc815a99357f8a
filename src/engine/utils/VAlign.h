#pragma once

#include <string_view>

namespace engine {

// Names of the vertical alignments. Static members only; names are
// case-sensitive.
class VAlign {
public:
    // Always throws AbstractClassError: there are no instances.
    VAlign();

    static constexpr const char* TOP = "top";
    static constexpr const char* CENTER = "center";
    static constexpr const char* BOTTOM = "bottom";

    [[nodiscard]] static bool isValid(std::string_view vAlign);
};

}  // namespace engine
