#include "engine/display/Sprite.h"

namespace engine {

Sprite::Sprite() : DisplayObjectContainer(SubclassTag{}) {}

}  // namespace engine
