/*
 * Animates one sliding, fading triangle with two endless tweens on the same image, one for its
 * position and one for its alpha. Both are handed to the current juggler, if there is one, and
 * both destroy() and dispose() take them off again through stopTweens().
 */
#include "game/graphics/optics/primitives/MagnetArrow.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"

namespace game {

namespace {

constexpr double SLIDE_TIME = 0.8;  // seconds per slide
constexpr double PULSE_TIME = 0.4;  // seconds per fade, in or out

}  // namespace

MagnetArrow::MagnetArrow(bool shifted) {
    mImage = std::make_shared<engine::Image>(AtlasTextures::requireTexture("triangle"));
    mImage->alignPivot();
    addChild(mImage);
    setWidth(0.35 * ReferenceSizes::current().textButtonHeight);
    setScaleY(scaleX());

    const double w = mImage->width();
    mImage->setX(w);
    auto slide = std::make_shared<engine::Tween>(mImage, SLIDE_TIME, engine::Transitions::LINEAR);
    slide->moveTo(-w, 0);
    slide->setRepeatCount(0);

    // The fade starts from nothing at the slide's start; two fades of 0.4 s fill one slide of 0.8
    // s, so alpha is 0 again at the jump back.
    mImage->setAlpha(0);
    auto pulse = std::make_shared<engine::Tween>(mImage, PULSE_TIME, engine::Transitions::LINEAR);
    pulse->animate("alpha", 1);
    pulse->setRepeatCount(0);
    pulse->setReverse(true);

    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        juggler->add(slide);
        juggler->add(pulse);
    }
    if (shifted) {
        // Both tweens must advance by the same time to stay in step: after 0.4 s the image is at x
        // = 0, halfway from w to -w, and fully opaque.
        slide->advanceTime(PULSE_TIME);
        pulse->advanceTime(PULSE_TIME);
    }
}

void MagnetArrow::stopTweens() {
    // The tweens target the image, not this sprite, so the image is the key for removing them.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(mImage.get());
}

void MagnetArrow::destroy() {
    stopTweens();
    removeFromParent(true);
}

void MagnetArrow::dispose() {
    stopTweens();
    engine::Sprite::dispose();
}

}  // namespace game
