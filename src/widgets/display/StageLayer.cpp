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
    if (auto container = _parent.lock()) container->addChild(sharedFromThis());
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
