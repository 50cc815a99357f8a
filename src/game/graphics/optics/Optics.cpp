/*
 * Keeps the views of the current level's elements and hands the frame update on to them. focus()
 * empties the layer through reset() and builds it anew from Space; dispose() also goes through
 * reset() before the base class finishes.
 */
#include "game/graphics/optics/Optics.h"

#include "game/Space.h"
#include "game/graphics/optics/AbstractBody.h"

namespace game {

Optics::Optics() : FadingLayer(Leave::AFTER_FADE), SingleInstance(this, "Optics") {}

void Optics::dispose() {
    reset();
    FadingLayer::dispose();
}

void Optics::onAdded() {
    setTouchable(false);
    optics.clear();
}

void Optics::update() {
    for (const std::shared_ptr<AbstractBody>& view : optics) view->update();
}

void Optics::focus() {
    reset();
    show();
    // Without a Space the layer is still shown, but empty.
    if (Space::INSTANCE == nullptr) return;
    for (const auto& element : Space::INSTANCE->optics()) {
        std::shared_ptr<AbstractBody> view = AbstractBody::GET_BODY(element);
        optics.push_back(view);
        addChild(view);
    }
}

void Optics::reset() {
    stopTweens();
    while (!optics.empty()) {
        // The view leaves the list before it is destroyed, so the list does not hold a destroyed
        // one.
        std::shared_ptr<AbstractBody> view = std::move(optics.back());
        optics.pop_back();
        view->destroy();
    }
}

}  // namespace game
