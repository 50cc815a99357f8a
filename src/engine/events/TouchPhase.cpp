#include "engine/events/TouchPhase.h"

#include "engine/errors/AbstractClassError.h"

namespace engine {

TouchPhase::TouchPhase() {
    throw AbstractClassError();
}

}  // namespace engine
