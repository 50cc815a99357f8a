/*
 * Accepts a string as a horizontal alignment only when its characters exactly match one of the
 * three names.
 */
#include "engine/utils/HAlign.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

HAlign::HAlign() {
    throw AbstractClassError();
}

bool HAlign::isValid(std::string_view hAlign) {
    return hAlign == LEFT || hAlign == CENTER || hAlign == RIGHT;
}

}  // namespace engine
