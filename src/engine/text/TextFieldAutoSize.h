#pragma once

#include <string_view>

namespace engine {

// How a text field's box follows its text. Static members only.
//   "none":           the box keeps its size
//   "horizontal":     the width follows the text; lines break only at line feeds
//   "vertical":       the height follows the text
//   "bothDirections": both
class TextFieldAutoSize {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* HORIZONTAL = "horizontal";
    static constexpr const char* VERTICAL = "vertical";
    static constexpr const char* BOTH_DIRECTIONS = "bothDirections";

    // Always throws AbstractClassError: there are no instances.
    TextFieldAutoSize();
};

}  // namespace engine
