#include "ui/menus/background/Background.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/PropertyTable.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/errors/Error.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "game/graphics/AtlasTextures.h"
#include "platform/Random.h"
#include "widgets/display/TiledImage.h"

namespace ui {

Background* Background::INSTANCE = nullptr;

namespace {

constexpr double INIT_FADE_SECONDS = 0.4;
constexpr double SHOW_SECONDS = 1.0;
constexpr double SHOW_SLOW_SECONDS = 2.0;
constexpr double HIDE_SECONDS = 0.6;
constexpr double HUE_SECONDS = 5.0;
constexpr double HUE_FAST_SECONDS = 1.0;
constexpr double LOGO_FADE_SECONDS = 0.6;
constexpr double LOGO_HEIGHT = 0.15;  // of the stage height
constexpr double LOGO_INSET = 1.1;    // pivot at 1.1 x the logo size: a tenth of it inside the corner

const engine::PropertyTable<Background>& properties() {
    static const engine::PropertyTable<Background> table = {
        {"hue", [](const Background& b) { return b.hue; }, [](Background& b, double v) { b.hue = v; }},
    };
    return table;
}

}  // namespace

Background::Background() {
    if (INSTANCE != nullptr) throw engine::Error("titlebackround instance already exists!");
    INSTANCE = this;
}

Background::~Background() {
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Background::onAdded() { init(); }

void Background::dispose() {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        juggler->removeTweens(this);
        if (mCorvaNel) juggler->removeTweens(mCorvaNel.get());
    }
    StageLayer::dispose();
}

void Background::addTween(const std::shared_ptr<engine::Tween>& tween) {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
}

void Background::init() {
    engine::Stage* s = stage();
    setTouchable(false);
    mCmFilter = std::make_shared<engine::ColorMatrixFilter>();
    hue = platform::Random::uniform() * 2 - 1;
    mCmFilter->adjustHue(hue);

    mBgImage = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("bg"));
    fitImage();
    mBgImage->setBlendMode(engine::BlendMode::NONE);
    mBgImage->setFilter(mCmFilter);
    addChild(mBgImage);

    animate(false);

    mGrid = std::make_shared<widgets::TiledImage>(game::AtlasTextures::requireTexture("grid"), 1.0);
    mGrid->setWidth(s->stageWidth());
    mGrid->setHeight(s->stageHeight());
    addChild(mGrid);

    setAlpha(0);
    auto fadeIn = std::make_shared<engine::Tween>(sharedFromThis(), INIT_FADE_SECONDS, "easeOut");
    fadeIn->fadeTo(1);
    addTween(fadeIn);

    if (SHOW_CORVANEL) {
        mCorvaNel = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("corvanel_logo_mini"));
        addChild(mCorvaNel);
        mCorvaNel->setPivotX(mCorvaNel->width() * LOGO_INSET);
        mCorvaNel->setPivotY(mCorvaNel->height() * LOGO_INSET);
        mCorvaNel->setX(s->stageWidth());
        mCorvaNel->setY(s->stageHeight());
        mCorvaNel->setHeight(s->stageHeight() * LOGO_HEIGHT);
        mCorvaNel->setScaleX(mCorvaNel->scaleY());
    }
}

void Background::fitImage() {
    engine::Stage* s = stage();
    const double stageWidth = s->stageWidth();
    const double stageHeight = s->stageHeight();
    const double r = mBgImage->width() / mBgImage->height();
    if (stageWidth > stageHeight) {
        mBgImage->setWidth(stageWidth);
        mBgImage->setHeight(stageWidth / r);
    } else {
        mBgImage->setHeight(stageHeight);
        mBgImage->setWidth(r * stageHeight);
    }
}

void Background::animate(bool fast) {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (auto running = mHueTween.lock(); running && juggler) juggler->remove(running.get());
    const double target = platform::Random::uniform() * 2 - 1;
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), fast ? HUE_FAST_SECONDS : HUE_SECONDS, "easeOutIn");
    tween->animate("hue", target);
    tween->setOnUpdate([this] { updateHue(); });
    mHueTween = tween;
    addTween(tween);
}

void Background::updateHue() {
    if (!mCmFilter) return;
    mCmFilter->reset();
    mCmFilter->adjustHue(hue);
}

void Background::show(bool slow) {
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), slow ? SHOW_SLOW_SECONDS : SHOW_SECONDS, "easeOut");
    tween->fadeTo(1);
    addTween(tween);
    setVisible(true);
}

void Background::hide() {
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), HIDE_SECONDS, "easeIn");
    tween->fadeTo(PLAYING_ALPHA);
    addTween(tween);
    if (SHOW_CORVANEL) hideCorva();
    animate(false);
}

void Background::hideCorva() {
    if (!SHOW_CORVANEL || !mCorvaNel) return;
    auto tween = std::make_shared<engine::Tween>(mCorvaNel, LOGO_FADE_SECONDS, "linear");
    tween->fadeTo(0);
    std::weak_ptr<engine::DisplayObject> weakSelf = sharedFromThis();
    tween->setOnComplete([this, weakSelf] {
        if (weakSelf.expired() || !mCorvaNel) return;
        mCorvaNel->removeFromParent(true);
        mCorvaNel.reset();
        SHOW_CORVANEL = false;
    });
    addTween(tween);
}

std::optional<double> Background::getProperty(std::string_view name) const {
    if (auto value = properties().get(*this, name)) return value;
    return engine::Sprite::getProperty(name);
}

bool Background::setProperty(std::string_view name, double value) {
    if (auto done = properties().trySet(*this, name, value)) return *done;
    return engine::Sprite::setProperty(name, value);
}

}  // namespace ui
