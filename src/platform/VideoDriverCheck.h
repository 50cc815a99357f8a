#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether a window run may go on with the video driver SDL chose, and the
// line the program says when it may not: the decision alone, on plain
// values, so it is checked case by case without a display.
//
// With no SDL_VIDEODRIVER, SDL tries the drivers that show windows (x11,
// wayland, kmsdrm, a platform's own) and, when none of them reaches a
// display (DISPLAY unset, or naming a server that is not there), falls back
// to one that draws to no screen (offscreen, dummy, evdev). A game run there
// would play unseen for ever: a window run refuses such a fallback before it
// starts. A driver named in SDL_VIDEODRIVER is obeyed whatever it is (the
// tests run on "offscreen"), and so is a stage that shows no window.
class VideoDriverCheck {
public:
    VideoDriverCheck() = delete;

    // Whether `driver` (SDL's name) draws to no screen.
    [[nodiscard]] static bool showsNoWindow(std::string_view driver);

    // "" when a window run may go on with `driver`, else the line to say,
    // without the program's name. `requested` is SDL_VIDEODRIVER (or SDL's
    // hint of that name), `display` and `waylandDisplay` the variables
    // DISPLAY and WAYLAND_DISPLAY; null for one that is not set.
    [[nodiscard]] static std::string problem(std::string_view driver, const char* requested, const char* display,
                                             const char* waylandDisplay);
};

}  // namespace platform
