/*
 * Builds a guide picture at its scale, then moves it with two tweens that run side by side, one
 * for the position and one for the lean. Scale and pivot are set in the constructor, but the two x
 * positions are worked out in onAdded(), so show() and hide() need a character that has already
 * reached a stage. Each new movement first takes its predecessor out of the juggler, so that two
 * tweens do not write the same property. The tweens take a shared pointer to the character, which
 * must therefore be owned by a shared_ptr.
 */
#include "ui/tutorial/Character.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/TutorialLayout.h"

#include <numbers>
#include <string>

namespace ui {

namespace {

using game::TutorialLayout;

// The engine's stage, or null before there is one.
const engine::Stage* engineStage() {
    engine::Engine* e = engine::Engine::current();
    return e != nullptr && e->stage() ? e->stage().get() : nullptr;
}

}  // namespace

Character::Character(int characterId) : id(characterId) {
    setTouchable(false);
    charImage = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("char" + std::to_string(id)));
    addChild(charImage);
    const engine::Stage* stage = engineStage();
    const double stageWidth = stage != nullptr ? stage->stageWidth() : 0.0;
    const double stageHeight = stage != nullptr ? stage->stageHeight() : 0.0;
    if (id == 1) {
        charHand1 = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("hand1"));
        // Index 0 puts the hands behind the body picture; the second insertion also pushes hand2
        // behind hand1.
        addChildAt(charHand1, 0);
        charHand2 = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("hand2"));
        addChildAt(charHand2, 0);
        charHand1->setX(TutorialLayout::RESTING_HAND.x);
        charHand1->setY(TutorialLayout::RESTING_HAND.y);
        setHandAngle(0);
    }
    const TutorialLayout::Guide& guide = TutorialLayout::guide(id);
    // height() has to be read before a scale is set, since the factor is worked out from it.
    // scaleX then copies the result to keep the proportions.
    setScaleY(TutorialLayout::guideScale(id, height(), stageWidth, stageHeight));
    setScaleX(scaleY());
    setPivotX(guide.pivotX);
    setPivotY(guide.pivotY);
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

Character::~Character() = default;

void Character::dispose() {
    // A tween holds its target: dropping them breaks the cycle with this character.
    stop(skewTween);
    stop(moveTween);
    skewTween.reset();
    moveTween.reset();
    engine::Sprite::dispose();
}

void Character::onAdded() {
    // The positions are computed on the first arrival only; a character that leaves the stage and
    // returns keeps them.
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    const double w = stage()->stageWidth();
    const double h = stage()->stageHeight();
    hiddenX = TutorialLayout::hiddenX(id, width(), w);
    shownX = TutorialLayout::shownX(id, width(), w, h);  // a wide screen keeps the guides off the edges
    setY(TutorialLayout::feetY(w, h));
    setX(hiddenX);
}

// Only the juggler's hold is dropped. The pointer stays set until the caller replaces or resets
// it.
void Character::stop(std::shared_ptr<engine::Tween>& tween) {
    if (!tween) return;
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->remove(tween.get());
}

void Character::show() {
    setVisible(true);
    stop(skewTween);
    skewTween = std::make_shared<engine::Tween>(sharedFromThis(), 0.6, engine::Transitions::EASE_OUT_ELASTIC);
    setSkewX(id == 1 ? 0.3 : -0.3);
    skewTween->animate("skewX", 0);
    // The lean is held during the slide: the spring starts 0.05 s before the 0.7 s move ends and
    // settles at 0.65 + 0.6 = 1.25 s.
    skewTween->setDelay(0.65);
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(skewTween);
    setX(hiddenX);
    stop(moveTween);
    moveTween = std::make_shared<engine::Tween>(sharedFromThis(), 0.7, engine::Transitions::LINEAR);
    moveTween->moveTo(shownX, y());
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(moveTween);
}

void Character::hide() {
    stop(moveTween);
    moveTween = std::make_shared<engine::Tween>(sharedFromThis(), 0.5, engine::Transitions::EASE_IN);
    moveTween->moveTo(hiddenX, y());
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(moveTween);
    stop(skewTween);
    skewTween = std::make_shared<engine::Tween>(sharedFromThis(), 0.2, engine::Transitions::EASE_IN);
    skewTween->animate("skewX", id == 1 ? -0.15 : 0.15);
    // The lean runs from 0.1 s to 0.3 s, inside the 0.5 s slide.
    skewTween->setDelay(0.1);
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(skewTween);
}

void Character::hideImmidiately() {
    setVisible(false);
    // Both tweens have to go, or the next frame would overwrite the skew and x set below.
    stop(skewTween);
    stop(moveTween);
    setSkewX(0);
    setX(hiddenX);
}

void Character::setHandAngle(int pose) {
    if (id != 1) return;
    if (pose == 0) {
        charHand1->setVisible(true);
        charHand2->setVisible(false);
        return;
    }
    // Pointing poses count from 1 and the table from 0, so pose 2 reads entry 1. A pose outside
    // the table leaves the hands as they are.
    if (pose < 1 || pose > static_cast<int>(TutorialLayout::POINTING_POSES.size())) return;
    const TutorialLayout::HandPose& p = TutorialLayout::POINTING_POSES[static_cast<std::size_t>(pose - 1)];
    charHand1->setVisible(false);
    charHand2->setVisible(true);
    charHand2->setRotation(p.degrees * std::numbers::pi / 180.0);
    charHand2->setX(p.x);
    charHand2->setY(p.y);
}

}  // namespace ui
