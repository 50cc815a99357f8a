/*
 * Fades a layer in and out with one tween at a time on the current juggler. show() and hide() both
 * go through startFade(), which replaces the previous tween and begins at the alpha the layer has
 * then; hide() also arranges when the layer leaves the display list.
 */
#include "game/graphics/FadingLayer.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"

namespace game {

namespace {

constexpr double SHOW_SECONDS = 0.5;
constexpr double HIDE_SECONDS = 0.4;

engine::Juggler* juggler() { return engine::Engine::currentJuggler(); }

}  // namespace

FadingLayer::FadingLayer(Leave leave) : mLeave(leave) {}

void FadingLayer::dispose() {
    stopTweens();
    // The fade holds the layer; dropping it breaks that cycle.
    tween.reset();
    widgets::StageLayer::dispose();
}

void FadingLayer::stopTweens() {
    if (engine::Juggler* j = juggler()) j->removeTweens(this);
}

void FadingLayer::show() {
    returnToContainer();
    startFade(SHOW_SECONDS, 1.0);
}

void FadingLayer::hide() {
    startFade(HIDE_SECONDS, 0.0);
    if (mLeave == Leave::AT_ONCE) {
        // The fade keeps running off the display list, so a later show() starts from whatever
        // alpha it has reached by then.
        removeFromParent();
        return;
    }
    // The layer owns the tween, so a strong pointer in its callback would add another ownership
    // cycle.
    std::weak_ptr<engine::DisplayObject> weakSelf = sharedFromThis();
    tween->setOnComplete([weakSelf] {
        if (auto self = weakSelf.lock()) self->removeFromParent();
    });
}

void FadingLayer::startFade(double time, double alpha) {
    engine::Juggler* j = juggler();
    // The old tween has to leave the juggler first. Otherwise two fades would set alpha together,
    // and the completion of an earlier hide() could remove a layer that has just been shown.
    if (tween && j) j->remove(tween.get());
    tween = std::make_shared<engine::Tween>(sharedFromThis(), time, "linear");
    tween->fadeTo(alpha);
    if (j) j->add(tween);
}

}  // namespace game
