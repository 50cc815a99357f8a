#include "game/SpaceEvent.h"

#include <utility>

namespace game {

namespace {

// Platform events reach only their target's listeners, so the phase is
// always "at target".
constexpr int AT_TARGET = 2;

}  // namespace

SpaceEvent::SpaceEvent(std::string type) : platform::NativeEvent(std::move(type), false) {}

std::unique_ptr<SpaceEvent> SpaceEvent::clone() const { return std::make_unique<SpaceEvent>(type()); }

std::string SpaceEvent::toString() const {
    return "[SpaceEvent type=\"" + type() + "\" eventPhase=" + std::to_string(AT_TARGET) + "]";
}

}  // namespace game
