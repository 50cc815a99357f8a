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
// first added to, so returnToContainer() can put it back.
//
// A layer without a stacking slot comes back on top. Layers given a slot
// (the playing field's layers, which leave and return in any order while a
// level is played and around the in-game menu) keep the order of their slots
// among each other: a returning one goes directly below the first sibling
// whose slot is higher, and on top only when no such sibling is there.
class StageLayer : public engine::Sprite {
public:
    static constexpr int NO_SLOT = -1;

    StageLayer(const StageLayer&) = delete;
    StageLayer& operator=(const StageLayer&) = delete;

    // Drops the added-to-stage listener, then disposes as a sprite. Safe twice.
    void dispose() override;

    // The stacking slot (0 and up, lower is drawn first), or NO_SLOT.
    void setStackSlot(int slot) { mSlot = slot; }

protected:
    StageLayer();

    // Runs once, the first time the layer reaches the stage, after the
    // container has been remembered.
    virtual void onAdded() {}
    // Back into the first container: on top, or below the first sibling of a
    // higher slot (see above); nothing once the container is gone.
    void returnToContainer();

private:
    void onFirstAdded();

    std::weak_ptr<engine::DisplayObjectContainer> _parent;  // the container the layer was first added to
    engine::EventListenerPtr mAddedListener;                // null once the layer has been built
    int mSlot = NO_SLOT;
};

}  // namespace widgets
