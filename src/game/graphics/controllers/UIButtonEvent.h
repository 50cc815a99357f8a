#pragma once

#include "engine/events/Event.h"

#include <string>
#include <string_view>

namespace game {

// A completed tap on a round icon button. Dispatched on the button itself;
// it never bubbles, so a parent hears only the engine's own "touch" events.
class UIButtonEvent : public engine::Event {
public:
    static constexpr std::string_view CLICK = "button_click";

    explicit UIButtonEvent(std::string_view type) : engine::Event(type, false) {}

    [[nodiscard]] std::string toString() const override { return "ButtonEvent " + type(); }
    [[nodiscard]] std::string_view className() const override { return "UIButtonEvent"; }
};

}  // namespace game
