/*
 * Refuses every construction, because the mode names are static constants.
 */
#include "engine/filters/FragmentFilterMode.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

FragmentFilterMode::FragmentFilterMode() {
    throw AbstractClassError();
}

}  // namespace engine
