/*
 * Builds the animated title logo once, when it first reaches the stage, and then drives it with
 * tweens. onAdded() assembles the layers, fits the whole sprite to the stage and stores the
 * resulting scale in mTargetScale, which animate() and show() grow back to. The entry animation
 * adds a temporary glow copy that removes itself when its fade ends. Tweens run on the engine's
 * current juggler, delays on mTimers, and dispose() has to clear both.
 */
#include "ui/menus/title/TitleLogo.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/filters/BlurFilter.h"
#include "game/DesignArea.h"
#include "game/graphics/AtlasTextures.h"

#include <limits>
#include <string>

namespace ui {

namespace {

constexpr double LAYER_PIVOT_X = 419;  // image pixels
constexpr double LAYER_PIVOT_Y = 147;
constexpr double LAYER_SCALE = 2.23;
constexpr double CENTRE_Y = 0.3;         // of the stage height
constexpr double HEIGHT_SHARE = 0.5;     // of the stage height
constexpr double WIDE_HEIGHT_SHARE = 0.7;
// A 1334 x 750 stage gives 0.56 and counts as wide; 1024 x 768 gives 0.75 and does not.
constexpr double WIDE_SCREEN = 0.6;      // H / W below which a screen counts as wide
// An absolute scale, not a share of mTargetScale: with a target of 0.5 the logo starts at a fifth
// of its resting size.
constexpr double SMALL_SCALE = 0.1;
constexpr double GROW_SECONDS = 1.0;
constexpr double GLOW_SECONDS = 4.0;
constexpr double SHOW_SECONDS = 0.5;
constexpr double HIDE_SECONDS = 0.3;

}  // namespace

// Two cubic halves that meet at 0.5 when t = 0.5. For t = 0.25, a is 0.5 and the result 0.0625;
// for t = 0.75, b is -0.5 and the result 0.9375.
double TitleLogo::easeInOutCubic(double t) {
    const double a = 2 * t;
    if (a < 1) return 0.5 * a * a * a;
    const double b = a - 2;
    return 0.5 * (b * b * b + 2);
}

// The resting scale depends on the stage size, so it stays NaN until onAdded() has measured it.
TitleLogo::TitleLogo() : mTargetScale(std::numeric_limits<double>::quiet_NaN()) {
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

TitleLogo::~TitleLogo() = default;

void TitleLogo::dispose() {
    mTimers.cancelAll();
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        // The pulses of the glow layers repeat without end and would not leave the juggler by
        // themselves, so each animated object is cleared while the members still hold it.
        juggler->removeTweens(this);
        for (const auto& image : mImages) juggler->removeTweens(image.get());
        if (mTitleLogoBlur) juggler->removeTweens(mTitleLogoBlur.get());
    }
    if (mAddedListener) removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    engine::Sprite::dispose();
}

void TitleLogo::addTween(const std::shared_ptr<engine::Tween>& tween) {
    // Without a current juggler the tween is dropped and its target keeps the values it has at
    // that moment.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
}

void TitleLogo::onAdded() {
    // Building must happen once only: TitleMenu::placeButtons() takes the logo off the stage and
    // adds it again, which would otherwise stack a second set of layers.
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    engine::Stage* s = stage();
    const double stageWidth = s->stageWidth();
    const double stageHeight = s->stageHeight();
    setTouchable(false);
    setBlendMode(engine::BlendMode::ADD);
    // Must precede the loop, whose tweens look the transition up by this name.
    engine::Transitions::registerTransition("easeInOutCubic", &TitleLogo::easeInOutCubic);

    for (int i = 0; i < 3; ++i) {
        auto layer = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("loop_0000" + std::to_string(i)));
        addChild(layer);
        layer->setAlpha(0);
        layer->setPivotX(LAYER_PIVOT_X);
        layer->setPivotY(LAYER_PIVOT_Y);
        layer->setScaleY(LAYER_SCALE);
        layer->setScaleX(LAYER_SCALE);
        layer->setBlendMode(engine::BlendMode::ADD);
        mImages.push_back(layer);
        auto pulse = std::make_shared<engine::Tween>(layer, animationSpeed, "easeInOutCubic");
        // Delays of 0, 1 and 2 s. One fade takes 2 s and the reversed one another 2 s, so
        // neighbouring layers run a quarter of the 4 s cycle apart.
        pulse->setDelay(i * animationSpeed * 0.5);
        pulse->fadeTo(1);
        pulse->setRepeatCount(0);
        pulse->setReverse(true);
        addTween(pulse);
    }

    mTitleLogo = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("gameTitle0000"));
    addChild(mTitleLogo);
    // With the pivot in the middle, the picture is centred on the logo's origin and scales around
    // it.
    mTitleLogo->setPivotX(mTitleLogo->width() / 2);
    mTitleLogo->setPivotY(mTitleLogo->height() / 2);

    setX(stageWidth * 0.5);
    setY(stageHeight * CENTRE_Y);
    // Taken before any resizing, because setHeight() alone distorts the proportions. It covers the
    // glow layers too: bounds of 800 x 400 give 2, so a height of 384 is followed by a width of
    // 768.
    const double r = width() / height();
    // Shares of the design area's height: the stage height, unless the stage
    // is narrower than 4:3, where the logo would outgrow the width.
    const double fieldHeight = game::DesignArea::of(stageWidth, stageHeight).height;
    setHeight(fieldHeight * HEIGHT_SHARE);
    // Replaces the height set just above: on a 1334 x 750 stage 525 instead of 375.
    if (stageHeight / stageWidth < WIDE_SCREEN) setHeight(fieldHeight * WIDE_HEIGHT_SHARE);
    setWidth(r * height());
    // One axis is enough, since restoring the proportions left both scales equal.
    mTargetScale = scaleX();
    setVisible(false);
    mTimers.schedule(ANIMATE_DELAY_MS, [this] { animate(); });
}

void TitleLogo::animate() {
    setVisible(true);
    auto grow = std::make_shared<engine::Tween>(sharedFromThis(), GROW_SECONDS, "easeOut");
    grow->scaleTo(mTargetScale);
    // Shrunk before the tween joins the juggler, so the logo is not seen at full size first.
    setScaleX(SMALL_SCALE);
    setScaleY(SMALL_SCALE);
    addTween(grow);

    if (!mTitleLogoBlur) {
        mTitleLogoBlur = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("gameTitle0000"));
        // Index 0 puts the copy beneath the pulsing layers as well as the picture; the same pivot
        // and size make it coincide with the picture.
        addChildAt(mTitleLogoBlur, 0);
        mTitleLogoBlur->setPivotX(mTitleLogo->pivotX());
        mTitleLogoBlur->setPivotY(mTitleLogo->pivotY());
        mTitleLogoBlur->setWidth(mTitleLogo->width());
        mTitleLogoBlur->setHeight(mTitleLogo->height());
    }
    // A glow of alpha 10: the white halo saturates at first and thins out as
    // the copy fades.
    mTitleLogoBlur->setFilter(engine::BlurFilter::createGlow(0xFFFFFF, 10, 10, 0.2));
    auto fade = std::make_shared<engine::Tween>(mTitleLogoBlur, GLOW_SECONDS, "easeOut");
    fade->fadeTo(0);
    // The callback uses a bare this, so it first checks that the logo still exists.
    std::weak_ptr<engine::DisplayObject> weakSelf = sharedFromThis();
    fade->setOnComplete([this, weakSelf] {
        if (!weakSelf.expired()) removeGlow();
    });
    addTween(fade);
}

void TitleLogo::removeGlow() {
    if (!mTitleLogoBlur) return;
    mTitleLogoBlur->removeFromParent(true);
    // Clearing the pointer lets a later animate() build a fresh copy and makes a repeated call do
    // nothing.
    mTitleLogoBlur.reset();
}

void TitleLogo::show() {
    // hide() ends with the logo invisible and at scale 0, so both have to be restored here.
    setVisible(true);
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    // A show tween still running would write the same scale as the new one. The weak pointer is
    // empty once that tween is gone.
    if (auto running = mShowTween.lock(); running && juggler) juggler->remove(running.get());
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), SHOW_SECONDS, "easeOut");
    tween->scaleTo(mTargetScale);
    setScaleX(SMALL_SCALE);
    setScaleY(SMALL_SCALE);
    mShowTween = tween;
    addTween(tween);
}

void TitleLogo::hide() {
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), HIDE_SECONDS, "easeIn");
    tween->scaleTo(0);
    tween->setOnComplete([this] { setVisible(false); });
    addTween(tween);
}

}  // namespace ui
