/*
 * Decides from the strings it is given, without reading the environment, whether SDL's driver is
 * an unrequested one that shows no window, and words the refusal.
 */
#include "platform/VideoDriverCheck.h"

#include "platform/TextExcerpt.h"

#include <array>

namespace platform {

namespace {

// DISPLAY=":89", DISPLAY unset.
std::string variable(const char* name, const char* value) {
    // A variable set to nothing prints as NAME="", which keeps it distinct from an unset one.
    if (value == nullptr) return std::string(name) + " unset";
    return std::string(name) + "=\"" + TextExcerpt::of(value) + "\"";
}

}  // namespace

// The match is exact and case-sensitive; an unknown driver counts as showing windows.
bool VideoDriverCheck::showsNoWindow(std::string_view driver) {
    constexpr std::array<std::string_view, 3> NO_SCREEN = {"offscreen", "dummy", "evdev"};
    for (const std::string_view name : NO_SCREEN)
        if (name == driver) return true;
    return false;
}

std::string VideoDriverCheck::problem(std::string_view driver, const char* requested, const char* display,
                                      const char* waylandDisplay) {
    // An empty SDL_VIDEODRIVER counts as no request, the same as null.
    const bool asked = requested != nullptr && *requested != '\0';
    if (asked || !showsNoWindow(driver)) return "";
    return "no display could be reached (" + variable("DISPLAY", display) + ", " +
           variable("WAYLAND_DISPLAY", waylandDisplay) + "; SDL fell back to its \"" + TextExcerpt::of(driver) +
           "\" video driver, which shows no window): check DISPLAY or WAYLAND_DISPLAY, or name a video driver "
           "in SDL_VIDEODRIVER";
}

}  // namespace platform
