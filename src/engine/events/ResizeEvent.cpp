/*
 * Reads the size back out of the event's untyped data, giving 0 when that data holds no
 * platform::Point.
 */
#include "engine/events/ResizeEvent.h"

#include <any>

namespace engine {

int ResizeEvent::width() const {
    const auto* size = std::any_cast<platform::Point>(&data());
    return size ? static_cast<int>(size->x) : 0;
}

int ResizeEvent::height() const {
    const auto* size = std::any_cast<platform::Point>(&data());
    return size ? static_cast<int>(size->y) : 0;
}

}  // namespace engine
