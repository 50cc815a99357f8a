#pragma once

#include "engine/events/Event.h"

#include <string_view>

namespace engine {

// The per-frame event; its data is the time passed since the previous frame
// in seconds. The stage makes one and reuses it every frame through reset().
class EnterFrameEvent : public Event {
public:
    static constexpr std::string_view ENTER_FRAME = "enterFrame";

    EnterFrameEvent(std::string_view type, double passedTime, bool bubbles = false)
        : Event(type, bubbles, passedTime) {}

    // seconds
    [[nodiscard]] double passedTime() const;

protected:
    [[nodiscard]] std::string_view className() const override { return "EnterFrameEvent"; }
};

}  // namespace engine
