#pragma once

#include "engine/display/DisplayObjectContainer.h"

namespace engine {

// The concrete container: base of every screen, layer and view. Flattening
// (drawing a cached compile of the subtree) and the clipping rectangle belong
// here; they arrive with the renderer's quad batches and clip stack, as
// overrides of dispose, getBounds, hitTest and render.
class Sprite : public DisplayObjectContainer {
public:
    Sprite();
};

}  // namespace engine
