#pragma once

#include <optional>

namespace platform {

// The runtime's mouse facts. This runtime runs on desktops, which always have
// a pointer, so supportsCursor() is true unless overridden (tests set false
// to play a phone, whose only input is touch).
class Mouse {
public:
    Mouse() = delete;

    [[nodiscard]] static bool supportsCursor();
    static void setSupportsCursor(std::optional<bool> value);
};

}  // namespace platform
