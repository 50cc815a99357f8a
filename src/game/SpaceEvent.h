#pragma once

#include "platform/NativeEvent.h"

#include <memory>
#include <string>

namespace game {

// The world's per-step announcement: whether every receiver of the level is
// ready. Does not bubble, cannot be cancelled.
class SpaceEvent : public platform::NativeEvent {
public:
    static constexpr const char* ALL_RECEIVERS_READY = "all receivers ready";
    static constexpr const char* RECEIVERS_NOT_READY = "receivers Not Ready";

    explicit SpaceEvent(std::string type);

    [[nodiscard]] std::unique_ptr<SpaceEvent> clone() const;
    // [SpaceEvent type="all receivers ready" eventPhase=2]
    [[nodiscard]] std::string toString() const;
};

}  // namespace game
