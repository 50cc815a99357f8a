#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Mouse facts. This program runs on desktops, which always have
// a pointer, so supportsCursor() is true unless overridden (tests set false
// to play a phone, whose only input is touch).
class Mouse {
public:
    Mouse() = delete;

    [[nodiscard]] static bool supportsCursor();
    static void setSupportsCursor(std::optional<bool> value);

    // The pointer's look, one of the MouseCursor names ("auto" at start). An
    // unknown name is kept but shows the system's arrow. Applied to the
    // window system when its video part is running; otherwise only stored.
    [[nodiscard]] static const std::string& cursor();
    static void setCursor(std::string_view value);
};

}  // namespace platform
