#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>

namespace engine {
class DisplayObjectContainer;
}

namespace widgets {

// A layer of the shell (a screen, the element views, the handles) added to
// the UI root once, that builds itself the first time it reaches the stage
// and may leave the display list later: it remembers the container it was
// first added to, so returnToContainer() can put it back on top.
class StageLayer : public engine::Sprite {
public:
    StageLayer(const StageLayer&) = delete;
    StageLayer& operator=(const StageLayer&) = delete;

    // Drops the added-to-stage listener, then disposes as a sprite. Safe twice.
    void dispose() override;

protected:
    StageLayer();

    // Runs once, the first time the layer reaches the stage, after the
    // container has been remembered.
    virtual void onAdded() {}
    // Back on top of the first container's children; nothing once it is gone.
    void returnToContainer();

private:
    void onFirstAdded();

    std::weak_ptr<engine::DisplayObjectContainer> _parent;  // the container the layer was first added to
    engine::EventListenerPtr mAddedListener;                // null once the layer has been built
};

}  // namespace widgets
