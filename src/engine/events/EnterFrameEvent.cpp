/*
 * Reads the frame time from the event's data, giving 0.0 when it holds no double.
 */
#include "engine/events/EnterFrameEvent.h"

#include <any>

namespace engine {

double EnterFrameEvent::passedTime() const {
    const double* time = std::any_cast<double>(&data());
    return time ? *time : 0.0;
}

}  // namespace engine
