#pragma once

#include <string_view>

namespace engine {

// Names of the horizontal alignments. Static members only; names are
// case-sensitive.
class HAlign {
public:
    // Always throws AbstractClassError: there are no instances.
    HAlign();

    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";

    [[nodiscard]] static bool isValid(std::string_view hAlign);
};

}  // namespace engine
