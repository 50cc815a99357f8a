/*
 * A button built from a centred background and icon, which appears, disappears and pulses by
 * tweens of its scale and reports a lifted touch as a CLICK event. show(), hide() and blink() each
 * stop the earlier tweens before adding their own to the current juggler, so that no two of them
 * pull at the scale. mHidden turns true as soon as hiding starts, not when it ends. The tweens
 * take sharedFromThis(), so a button has to be owned by a shared_ptr before these methods are
 * called.
 */
#include "game/graphics/controllers/UIButton.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/UIButtonEvent.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace game {

namespace {

constexpr double HIT_THIS_SCALE = 1.5;
constexpr double HIT_THIS_ROTATION = -std::numbers::pi / 4;

// One scale shared by all buttons, not-a-number until the first is built; each constructor writes
// it again.
double& sharedTargetScale() {
    static double value = std::numeric_limits<double>::quiet_NaN();
    return value;
}

void removeFromJuggler(const std::weak_ptr<engine::Tween>& tween) {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    // The button holds its tweens weakly: one that is already gone needs no removal.
    if (auto t = tween.lock(); t && juggler) juggler->remove(t.get());
}

void addToJuggler(const std::shared_ptr<engine::Tween>& tween) {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
}

}  // namespace

double UIButton::targetScale() { return sharedTargetScale(); }

std::shared_ptr<engine::Image> UIButton::centredImage(std::string_view name) {
    auto image = std::make_shared<engine::Image>(AtlasTextures::requireTexture(name));
    // With the pivot in the middle, scaling and rotation leave the picture's centre in place.
    image->setPivotX(image->width() / 2);
    image->setPivotY(image->height() / 2);
    return image;
}

UIButton::UIButton(std::string_view iconName, std::string_view bgName) {
    if (!bgName.empty()) {
        mBg = centredImage(bgName);
        addChild(mBg);
    }
    if (!iconName.empty()) {
        mIconID = iconName;
        mIcon = centredImage(iconName);
        addChild(mIcon);
    }
    // Needs the pictures added and the scale still untouched, since width() has to be the unscaled
    // width: 120 wide for a roundButtonHeight of 60 gives 0.5.
    sharedTargetScale() = ReferenceSizes::current().roundButtonHeight / width();
    setScaleX(targetScale());
    setScaleY(targetScale());
    mTouchListener = engine::makeListener([this](engine::TouchEvent& event) { onTouch(event); });
    addEventListener(engine::TouchEvent::TOUCH, mTouchListener);
}

UIButton::~UIButton() = default;

void UIButton::dispose() {
    // The tweens' callbacks capture a bare this, so they are taken out before the button is torn
    // down.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    if (mTouchListener) removeEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    mTouchListener.reset();
    engine::Sprite::dispose();
}

void UIButton::stopTweens() {
    removeFromJuggler(mShowTween);
    removeFromJuggler(mBlinkTween);
}

void UIButton::show(bool value) {
    if (!value) {
        hide();
        return;
    }
    if (!mHidden) return;
    setVisible(true);
    mHidden = false;
    setTouchable(true);
    // A hide() still under way would otherwise finish and make the button invisible again. The new
    // tween grows from whatever scale that one had reached.
    stopTweens();
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), TWEEN_SECONDS, engine::Transitions::EASE_OUT);
    tween->scaleTo(targetScale());
    mShowTween = tween;
    addToJuggler(tween);
}

void UIButton::hide() {
    if (mHidden) return;
    mHidden = true;
    setVisible(true);
    // Touches stop at once, while the picture is still shrinking.
    setTouchable(false);
    stopTweens();
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), TWEEN_SECONDS, engine::Transitions::EASE_OUT);
    tween->scaleTo(0);
    tween->setOnComplete([this] { makeUnvisible(); });
    mShowTween = tween;
    addToJuggler(tween);
}

void UIButton::makeUnvisible() {
    setVisible(false);
    mHidden = true;
}

void UIButton::hideImmidiately() {
    setVisible(false);
    // From scale 0 the next show() grows the button from nothing, as it does after a finished
    // hide().
    setScaleX(0);
    setScaleY(0);
    mHidden = true;
}

void UIButton::blink() {
    setVisible(true);
    stopTweens();
    // Each pulse starts from full size, wherever a stopped tween had left the scale.
    setScaleX(targetScale());
    setScaleY(targetScale());
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), BLINK_SECONDS, engine::Transitions::EASE_IN);
    tween->scaleTo(targetScale() * BLINK_SCALE);
    tween->setRepeatCount(0);
    tween->setReverse(true);
    tween->setOnComplete([this] { makeUnvisible(); });
    mBlinkTween = tween;
    addToJuggler(tween);
}

void UIButton::stopBlinking() {
    removeFromJuggler(mBlinkTween);
    // The pulse can be stopped at any point between its two sizes, so the full size is put back.
    setScaleX(targetScale());
    setScaleY(targetScale());
}

void UIButton::changeIcon(std::string_view name) {
    // Callers may ask for the same icon repeatedly; the picture is rebuilt just when the name
    // differs.
    if (name == mIconID) return;
    // The region is looked up first: an unknown name throws with the button
    // untouched, so its old icon stays and a later good name still works.
    std::shared_ptr<engine::Image> icon = name.empty() ? nullptr : centredImage(name);
    if (mIcon) mIcon->removeFromParent(true);
    mIcon = std::move(icon);
    mIconID = name;
    if (mIcon) addChild(mIcon);
}

void UIButton::setHitThisVisible(bool value) {
    if (value) {
        if (!mHitThisSprite) {
            mHitThisSprite = std::make_shared<engine::Image>(AtlasTextures::requireTexture(HIT_THIS));
            const double bgWidth = mBg ? mBg->width() : 0;
            // Puts the picture outside the button: with a 100 wide picture and an 80 wide
            // background its right edge lies 80 from the centre, 120 once scaled by 1.5. The
            // rotation then swings it to the lower left.
            mHitThisSprite->setPivotX(mHitThisSprite->width() + bgWidth);
            mHitThisSprite->setPivotY(mHitThisSprite->height() / 2);
            mHitThisSprite->setScaleX(HIT_THIS_SCALE);
            mHitThisSprite->setScaleY(HIT_THIS_SCALE);
            mHitThisSprite->setRotation(HIT_THIS_ROTATION);
        }
        addChild(mHitThisSprite);
    } else if (mHitThisSprite) {
        mHitThisSprite->removeFromParent(true);
        // The picture was removed for good, so the next call with true builds a new one.
        mHitThisSprite.reset();
    }
}

void UIButton::onTouch(engine::TouchEvent& event) {
    if (event.getTouch(this, engine::TouchPhase::ENDED)) {
        UIButtonEvent click(UIButtonEvent::CLICK);
        dispatchEvent(click);
    }
}

}  // namespace game
