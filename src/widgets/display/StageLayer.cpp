#include "widgets/display/StageLayer.h"

#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/Event.h"

namespace widgets {

StageLayer::StageLayer() {
    mAddedListener = engine::makeListener([this] { onFirstAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

void StageLayer::dispose() {
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
    engine::Sprite::dispose();
}

void StageLayer::returnToContainer() {
    auto container = _parent.lock();
    if (!container) return;
    const std::shared_ptr<engine::DisplayObject> self = sharedFromThis();
    if (mSlot != NO_SLOT) {
        // The index among the other children: addChildAt takes it as the
        // place in the list without this layer, whether or not it is in it.
        int index = 0;
        for (int i = 0; i < container->numChildren(); ++i) {
            const engine::DisplayObject* child = container->getChildAt(i).get();
            if (child == this) continue;
            const auto* layer = dynamic_cast<const StageLayer*>(child);
            if (layer != nullptr && layer->mSlot != NO_SLOT && layer->mSlot > mSlot) {
                container->addChildAt(self, index);
                return;
            }
            ++index;
        }
    }
    container->addChild(self);
}

void StageLayer::onFirstAdded() {
    // A container that no shared_ptr owns (a test's stack sprite) is not remembered.
    if (engine::DisplayObjectContainer* container = parent()) {
        _parent = std::static_pointer_cast<engine::DisplayObjectContainer>(container->weak_from_this().lock());
    }
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    onAdded();
}

}  // namespace widgets
