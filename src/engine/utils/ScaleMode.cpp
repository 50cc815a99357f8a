/*
 * Accepts a string as a scale mode only when it exactly matches one of the three mode names.
 */
#include "engine/utils/ScaleMode.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

ScaleMode::ScaleMode() {
    throw AbstractClassError();
}

bool ScaleMode::isValid(std::string_view scaleMode) {
    return scaleMode == NONE || scaleMode == NO_BORDER || scaleMode == SHOW_ALL;
}

}  // namespace engine
