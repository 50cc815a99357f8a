#pragma once

#include <optional>
#include <string_view>

namespace platform {

// A stage's size as a command line gives it (lumiva --size, level_runner
// --stage): "WIDTHxHEIGHT", two whole numbers of pixels from 1 to MAX_SIDE
// joined by a lower-case x, as in "1024x768", and nothing else: no sign,
// space or upper-case X.
struct StageSize {
    // The widest texture or window side a GPU is asked for.
    static constexpr int MAX_SIDE = 16384;

    int width = 0;   // pixels
    int height = 0;  // pixels

    // The size, or nothing for text of any other form or a side outside 1..MAX_SIDE.
    [[nodiscard]] static std::optional<StageSize> parse(std::string_view text);
};

}  // namespace platform
