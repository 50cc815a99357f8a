/*
 * Makes construction throw; the constants and channel functions work without an instance.
 */
#include "engine/utils/Color.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

Color::Color() {
    throw AbstractClassError();
}

}  // namespace engine
