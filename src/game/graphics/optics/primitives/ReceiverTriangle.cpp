/*
 * Builds one pulsing triangle whose endless tween scales the inner image, leaving the sprite's own
 * position and rotation free for the owner. The tween goes to the current juggler, if there is
 * one; dispose() goes through destroy() so that both ways of ending take it off.
 */
#include "game/graphics/optics/primitives/ReceiverTriangle.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"

#include <numbers>
#include <utility>

namespace game {

namespace {

constexpr double PULSE_TIME = 0.8;  // seconds per swell, out or in

}  // namespace

ReceiverTriangle::ReceiverTriangle(bool oppositePhase) {
    triangle = std::make_shared<engine::Image>(AtlasTextures::requireTexture("speedButton0000"));
    triangle->setPivotX(triangle->width());
    triangle->setPivotY(triangle->height() / 2);
    triangle->setRotation(std::numbers::pi);
    addChild(triangle);
    setWidth(ReferenceSizes::current().textButtonHeight * 0.25);
    setScaleY(scaleX());
    // The pivot edge sits half a width from the origin and is the fixed point of the pulse: with
    // width w, the picture reaches from 0.5 w to 1.3 w at scale 0.8 and to 1.7 w at scale 1.2.
    triangle->setX(triangle->width() * 0.5);

    tween = std::make_shared<engine::Tween>(triangle, PULSE_TIME, engine::Transitions::LINEAR);
    triangle->setScaleY(0.8);
    triangle->setScaleX(0.8);
    tween->scaleTo(1.2);
    tween->setRepeatCount(0);
    tween->setReverse(true);
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
    // One whole swell ahead, this triangle stands at 1.2 and is about to shrink while the others
    // begin at 0.8.
    if (oppositePhase) tween->advanceTime(PULSE_TIME);
}

void ReceiverTriangle::destroy() {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        juggler->removeTweens(this);
        juggler->removeTweens(triangle.get());
    }
}

void ReceiverTriangle::dispose() {
    destroy();
    engine::Sprite::dispose();
}

void ReceiverTriangle::setTexture(std::shared_ptr<engine::Texture> value) { triangle->setTexture(std::move(value)); }

void ReceiverTriangle::setBroken(bool value) {
    setTexture(AtlasTextures::requireTexture(value ? "nextLevelButton0000" : "speedButton0000"));
}

}  // namespace game
