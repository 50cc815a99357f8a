/*
 * Draws the full-stage picture, tinted by a drifting hue, with a grid and an optional corner logo
 * above. Tweens change the hue and the layer's alpha, and render() compares a record of everything
 * it tracks with that of the previous frame. While the record changes, the layer is drawn live;
 * once it repeats, the children are drawn into one texture that stands in for them until something
 * changes. init() must add the picture first, because the cache relies on an opaque picture at the
 * bottom.
 */
#include "ui/menus/background/Background.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/PropertyTable.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/errors/Error.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/RenderTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/appendStateBits.h"
#include "game/DesignArea.h"
#include "game/graphics/AtlasTextures.h"
#include "platform/Random.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3D.h"
#include "widgets/display/TiledImage.h"

#include <string_view>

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
constexpr double LOGO_HEIGHT = 0.15;  // of the design area's height
constexpr double LOGO_INSET = 1.1;    // pivot at 1.1 x the logo size: a tenth of it inside the corner

const engine::PropertyTable<Background>& properties() {
    static const engine::PropertyTable<Background> table = {
        {"hue", [](const Background& b) { return b.hue; }, [](Background& b, double v) { b.hue = v; }},
    };
    return table;
}

}  // namespace

Background::Background() {
    // Thrown before INSTANCE is touched, so a failed second construction leaves the first one
    // registered.
    if (INSTANCE != nullptr) throw engine::Error("titlebackround instance already exists!");
    INSTANCE = this;
}

Background::~Background() {
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Background::onAdded() { init(); }

void Background::dispose() {
    mDelayedShows.cancelAll();
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        juggler->removeTweens(this);
        // The logo's fade targets the logo, not this layer, so removing the layer's tweens would
        // miss it.
        if (mCorvaNel) juggler->removeTweens(mCorvaNel.get());
    }
    disposeLayerCache();
    StageLayer::dispose();
}

// Also clears the flag, so the next render() cannot use the image that has just gone.
void Background::disposeLayerCache() {
    if (mLayerImage) mLayerImage->dispose();
    mLayerImage.reset();
    if (mLayerCache) mLayerCache->dispose();
    mLayerCache.reset();
    mLayerCached = false;
}

// The first frame with a new state is drawn live. The second finds the same state, fills the
// texture and shows it; from the third on only the texture is drawn. A fade changes the alpha at
// its steps, so it stays live and costs no texture drawing.
void Background::render(engine::RenderSupport& support, double parentAlpha) {
    const double alpha = parentAlpha * this->alpha();
    readLayerState(alpha, mLayerState);
    const bool still = mLayerState == mLastLayerState;
    // Swapping makes the new record the last one and keeps both vectors' storage for the next
    // frame.
    mLayerState.swap(mLastLayerState);
    mDrewFromCache = false;
    if (!still) mLayerCached = false;
    if (still && !mLayerCached && canCacheLayer()) {
        support.finishQuadBatch();  // what is batched below this layer goes first
        mLayerCached = drawLayerCache(alpha);
        support.applyClipRect();  // the texture's drawing left the scissor its own way
    }
    if (!mLayerCached) {
        StageLayer::render(support, parentAlpha);
        return;
    }
    // Held as a copy so that the caller's blend mode can be put back after the change below.
    const std::string blendMode = support.blendMode();
    support.setBlendMode(engine::BlendMode::NONE);
    // Drawn at 1.0 because the layer's alpha is already in the cached pixels; applying it again
    // would darken the layer.
    mLayerImage->render(support, 1.0);
    support.setBlendMode(blendMode);
    mDrewFromCache = true;
}

// Writes the values in a fixed order, so comparing two vectors is enough to spot a change. A
// property that alters the picture but is not recorded here would leave an outdated texture on the
// screen, so new ones belong in this list.
void Background::readLayerState(double alpha, std::vector<std::uint64_t>& state) const {
    using engine::appendStateBits;
    state.clear();
    appendStateBits(state, alpha);
    const engine::Stage* s = stage();
    const platform::Context3D* context = engine::Engine::currentContext();
    // A new graphics context has a new serial, which keeps a texture from the old one from being
    // shown.
    state.push_back(context ? context->serial() : 0);
    if (s) {
        appendStateBits(state, s->stageWidth());
        appendStateBits(state, s->stageHeight());
        appendStateBits(state, engine::Engine::currentContentScaleFactor());
        appendStateBits(state, getTransformationMatrix(s));
    }
    state.push_back(isFlattened() ? 1 : 0);
    const int count = numChildren();
    state.push_back(static_cast<std::uint64_t>(count));
    platform::Rectangle bounds;
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<engine::DisplayObject> held = getChildAt(i);
        const engine::DisplayObject& child = *held;
        appendStateBits(state, &child);
        state.push_back(child.visible() ? 1 : 0);
        appendStateBits(state, child.alpha());
        appendStateBits(state, std::string_view(child.blendMode()));
        appendStateBits(state, child.filter().get());
        appendStateBits(state, child.transformationMatrix());
        // The bounds catch a child that changes its size without changing its matrix.
        bounds = child.getBounds(this, &bounds);
        for (const double v : {bounds.x, bounds.y, bounds.width, bounds.height}) appendStateBits(state, v);
        // An image given another texture keeps its own address, so the texture is recorded too.
        if (const auto* image = dynamic_cast<const engine::Image*>(&child)) appendStateBits(state, image->texture().get());
    }
    if (mCmFilter) {
        // A hue change leaves the filter object the same and alters only its matrix, so the
        // pointer recorded above would not show it.
        for (const double v : mCmFilter->matrix()) appendStateBits(state, v);
    }
}

// Decides whether one stage-sized texture can replace the live drawing exactly. A false answer
// costs only speed: render() goes on drawing live and asks again in the next still frame.
bool Background::canCacheLayer() const {
    const engine::Stage* s = stage();
    if (!s || !engine::Engine::currentContext() || !mBgImage || isFlattened() || numChildren() == 0) return false;
    if (s->stageWidth() < 1 || s->stageHeight() < 1) return false;
    // A stage beyond the GPU's largest texture side could only be copied at a
    // lower resolution, which would not give the live drawing's pixels.
    const double scale = engine::Engine::currentContentScaleFactor();
    if (engine::Texture::fittingScale(s->stageWidth(), s->stageHeight(), scale) < scale) return false;
    const platform::Matrix m = getTransformationMatrix(s);
    // The cached image is drawn at the layer's origin and at stage size, so a moved, scaled or
    // turned layer would not line up with it.
    if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || m.tx != 0 || m.ty != 0) return false;
    // The picture comes first, opaque in its blend mode "none", and covers the stage.
    if (getChildAt(0).get() != mBgImage.get() || !mBgImage->visible() || mBgImage->alpha() != 1 ||
        mBgImage->blendMode() != engine::BlendMode::NONE)
        return false;
    const engine::FragmentFilter* filter = mBgImage->filter().get();
    // drawLayerCache() puts the filter's result in place of the picture. That works only for a
    // filter that replaces its object and does not shift it.
    if (filter && (filter != mCmFilter.get() || filter->mode() != engine::FragmentFilterMode::REPLACE ||
                   filter->offsetX() != 0 || filter->offsetY() != 0))
        return false;
    const platform::Rectangle bounds = mBgImage->getBounds(s);
    // An uncovered strip would be overwritten when the texture is drawn without blending. On a
    // 1024 x 768 stage a 2:1 picture is fitted to 1024 x 512, leaves the bottom open and so is
    // never cached.
    if (bounds.x > 0 || bounds.y > 0 || bounds.x + bounds.width < s->stageWidth() ||
        bounds.y + bounds.height < s->stageHeight())
        return false;
    // A filter cannot draw into a texture; only the picture's is drawn ahead.
    for (int i = 1; i < numChildren(); ++i) {
        if (getChildAt(i)->filter()) return false;
    }
    return true;
}

// Returns true when the texture holds the current layer. Width and height must be whole numbers:
// 1023.5 is cut to 1023, differs from the stage and gives false.
bool Background::drawLayerCache(double alpha) {
    const engine::Stage* s = stage();
    const int width = static_cast<int>(s->stageWidth());
    const int height = static_cast<int>(s->stageHeight());
    if (width != s->stageWidth() || height != s->stageHeight()) return false;  // not a whole-pixel stage
    const double scale = engine::Engine::currentContentScaleFactor();
    const std::uint64_t serial = engine::Engine::currentContext()->serial();
    // The texture is kept while size, scale and context stay the same, so a hue change only
    // redraws its content.
    if (!mLayerCache || mLayerCache->width() != width || mLayerCache->height() != height ||
        mLayerCache->scale() != scale || mLayerCacheSerial != serial) {
        disposeLayerCache();
        mLayerCache = std::make_shared<engine::RenderTexture>(width, height, false, scale);
        mLayerImage = std::make_shared<engine::Image>(mLayerCache);
        mLayerImage->setSmoothing(engine::TextureSmoothing::NONE);
        mLayerCacheSerial = serial;
    }
    // The filtered picture, in the picture's own space, made once here.
    std::shared_ptr<engine::QuadBatch> picture;
    // Compiled before the texture becomes the drawing target, since the filter cannot draw into
    // it.
    if (mBgImage->filter()) picture = mBgImage->filter()->compile(*mBgImage);
    mLayerCache->drawBundled([&] {
        for (int i = 0; i < numChildren(); ++i) {
            const std::shared_ptr<engine::DisplayObject> child = getChildAt(i);
            if (!child->hasVisibleArea()) continue;
            // The compiled picture lies in the picture's own space and needs its matrix to land
            // where the image does. The other children are passed without one.
            if (child == mBgImage && picture) mLayerCache->draw(picture.get(), &child->transformationMatrix(), alpha);
            else mLayerCache->draw(child.get(), nullptr, alpha);
        }
    });
    if (picture) {
        // The compiled result is used for this one drawing, so its texture is released here,
        // before the batch that refers to it.
        if (engine::Texture* texture = picture->texture()) texture->dispose();
        picture->dispose();
    }
    return true;
}

void Background::addTween(const std::shared_ptr<engine::Tween>& tween) {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
}

void Background::init() {
    engine::Stage* s = stage();
    setTouchable(false);
    mCmFilter = std::make_shared<engine::ColorMatrixFilter>();
    // Maps a random number from 0 to 1 onto -1 to 1: 0.25 gives -0.5.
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

    // Set to zero before the fade starts, so the layer comes up from nothing.
    setAlpha(0);
    fadeTo(1, INIT_FADE_SECONDS, "easeOut");

    if (SHOW_CORVANEL) {
        mCorvaNel = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("corvanel_logo_mini"));
        addChild(mCorvaNel);
        // The pivot is taken before the logo is resized, while width() and height() still give its
        // unscaled size, the units a pivot is measured in.
        mCorvaNel->setPivotX(mCorvaNel->width() * LOGO_INSET);
        mCorvaNel->setPivotY(mCorvaNel->height() * LOGO_INSET);
        mCorvaNel->setX(s->stageWidth());
        mCorvaNel->setY(s->stageHeight());
        // Sized to the design area (the stage height unless the stage is
        // narrower than 4:3), so that on a portrait window the corner logo
        // keeps clear of the centred BACK buttons.
        mCorvaNel->setHeight(game::DesignArea::of(s->stageWidth(), s->stageHeight()).height * LOGO_HEIGHT);
        // setHeight() changed only the vertical scale; copying it keeps the logo's proportions. In
        // a design area 600 high the logo is 90 high.
        mCorvaNel->setScaleX(mCorvaNel->scaleY());
    }
}

// Fits the longer stage side and lets the other follow from the picture's ratio, read before any
// resizing. A 4:3 picture becomes 1000 x 750 on a 1000 x 600 stage and hangs over the bottom edge.
// A square stage takes the height branch.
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

// Drops the running hue tween, so two never write the hue at once, and heads for a new random
// target. The hue itself is not reset, so the colour does not jump.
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
    // hue is an absolute value, so the matrix starts afresh at each step; otherwise the
    // adjustments would add up.
    mCmFilter->reset();
    mCmFilter->adjustHue(hue);
}

// Replaces the running fade, or two tweens would pull the alpha towards different ends. A hide()
// in the middle of a show() goes on from the alpha reached.
void Background::fadeTo(double alpha, double seconds, const char* transition) {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (auto running = mFadeTween.lock(); running && juggler) juggler->remove(running.get());
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), seconds, transition);
    tween->fadeTo(alpha);
    mFadeTween = tween;
    addTween(tween);
}

void Background::show(bool slow) {
    fadeTo(1, slow ? SHOW_SLOW_SECONDS : SHOW_SECONDS, "easeOut");
    setVisible(true);
}

// Several delayed shows may wait at once; hide() and dispose() cancel them all.
void Background::showAfter(double delayMs, bool slow) {
    mDelayedShows.schedule(delayMs, [this, slow] { show(slow); });
}

// Cancels waiting shows first, since one firing later would brighten the layer again. The layer is
// dimmed to PLAYING_ALPHA and stays visible.
void Background::hide() {
    mDelayedShows.cancelAll();
    fadeTo(PLAYING_ALPHA, HIDE_SECONDS, "easeIn");
    if (SHOW_CORVANEL) hideCorva();
    animate(false);
}

void Background::hideCorva() {
    if (!SHOW_CORVANEL || !mCorvaNel) return;
    auto tween = std::make_shared<engine::Tween>(mCorvaNel, LOGO_FADE_SECONDS, "linear");
    tween->fadeTo(0);
    std::weak_ptr<engine::DisplayObject> weakSelf = sharedFromThis();
    // The tween holds the logo, not this layer, so the layer may be gone when it completes; the
    // weak pointer is tested before any member is used. Removing the logo changes the child count,
    // which makes render() drop its cached state.
    tween->setOnComplete([this, weakSelf] {
        if (weakSelf.expired() || !mCorvaNel) return;
        mCorvaNel->removeFromParent(true);
        mCorvaNel.reset();
        // Cleared only after the fade, so later hide() calls skip the logo.
        SHOW_CORVANEL = false;
    });
    addTween(tween);
}

// The hue tween reads its value here; other names, such as alpha, go on to the sprite.
std::optional<double> Background::getProperty(std::string_view name) const {
    if (auto value = properties().get(*this, name)) return value;
    return engine::Sprite::getProperty(name);
}

bool Background::setProperty(std::string_view name, double value) {
    // Empty means the table does not know the name. A filled result is returned as it is, even
    // when it reports failure.
    if (auto done = properties().trySet(*this, name, value)) return *done;
    return engine::Sprite::setProperty(name, value);
}

}  // namespace ui
