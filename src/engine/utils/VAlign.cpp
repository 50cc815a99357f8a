/*
 * Accepts a string as a vertical alignment only when its characters exactly match one of the three
 * names.
 */
#include "engine/utils/VAlign.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

VAlign::VAlign() {
    throw AbstractClassError();
}

bool VAlign::isValid(std::string_view vAlign) {
    return vAlign == TOP || vAlign == CENTER || vAlign == BOTTOM;
}

}  // namespace engine
