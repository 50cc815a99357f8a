#pragma once

#include "engine/events/Event.h"
#include "platform/geom/Point.h"

#include <string_view>

namespace engine {

// The stage's size changed; the data is a point holding the new width in x
// and the new height in y.
class ResizeEvent : public Event {
public:
    static constexpr std::string_view RESIZE = "resize";

    ResizeEvent(std::string_view type, int width, int height, bool bubbles = false)
        : Event(type, bubbles, platform::Point(width, height)) {}

    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;

protected:
    [[nodiscard]] std::string_view className() const override { return "ResizeEvent"; }
};

}  // namespace engine
