/*
 * Holds two program-wide settings: the input mode, and an optional answer that takes the place of
 * SDL's device count.
 */
#include "platform/Multitouch.h"

#include "platform/MultitouchInputMode.h"

#include <SDL.h>

#include <stdexcept>

namespace platform {

namespace {

std::string& inputModeStore() {
    static std::string mode = MultitouchInputMode::GESTURE;
    return mode;
}

std::optional<bool> sSupportsTouchEvents;

}  // namespace

const std::string& Multitouch::inputMode() { return inputModeStore(); }

void Multitouch::setInputMode(std::string_view mode) {
    // Checked before the store is touched, so a throw leaves the mode alone. The match is exact:
    // "touchpoint" is refused.
    if (mode != MultitouchInputMode::NONE && mode != MultitouchInputMode::TOUCH_POINT &&
        mode != MultitouchInputMode::GESTURE) {
        throw std::invalid_argument("Unknown multitouch input mode \"" + std::string(mode) +
                                    "\": expected \"none\", \"touchPoint\" or \"gesture\"");
    }
    inputModeStore() = std::string(mode);
}

bool Multitouch::supportsTouchEvents() {
    // Tests whether an override is present, not its value, so an override of false also wins over
    // an attached device.
    if (sSupportsTouchEvents) return *sSupportsTouchEvents;
    return SDL_GetNumTouchDevices() > 0;
}

void Multitouch::setSupportsTouchEvents(std::optional<bool> value) { sSupportsTouchEvents = value; }

void Multitouch::resetForTest() {
    inputModeStore() = MultitouchInputMode::GESTURE;
    sSupportsTouchEvents.reset();
}

}  // namespace platform
