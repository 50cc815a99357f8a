/*
 * Draws photon dots into a render texture that keeps their trails. onAdded() builds the containers
 * and the texture; until then they are null and the drawing methods do nothing. After that
 * passWaiting sets the order: update() either marks a pass or draws a pair, and whatever would
 * change or show the picture too early draws the waiting pass first. The containers own the
 * sprites while photons hold plain pointers, so releasing a sprite has to clear its photon's
 * pointer as well.
 */
#include "game/graphics/SpaceRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/textures/RenderTexture.h"
#include "engine/textures/Texture.h"
#include "game/Photon.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/EnginePhoton.h"
#include "platform/gpu/Context3DBlendFactor.h"

namespace game {

SpaceRenderer* SpaceRenderer::INSTANCE = nullptr;
std::shared_ptr<engine::Texture> SpaceRenderer::redTex;
std::shared_ptr<engine::Texture> SpaceRenderer::greenTex;
std::shared_ptr<engine::Texture> SpaceRenderer::blueTex;
std::shared_ptr<engine::Texture> SpaceRenderer::whiteTex;

SpaceRenderer::SpaceRenderer() {
    INSTANCE = this;
    // The listener captures a bare this and is kept in a member so that it can be removed again:
    // by onAdded(), or by dispose() if the layer never reached the stage.
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

SpaceRenderer::~SpaceRenderer() {
    // A renderer made later may have taken over INSTANCE, and its registration must survive this
    // destructor.
    if (INSTANCE == this) INSTANCE = nullptr;
}

void SpaceRenderer::dispose() {
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
    // Photons still listed keep a pointer to their sprite; clear those first.
    if (Space::INSTANCE != nullptr && imagesContainer) {
        PhotonList& photons = Space::INSTANCE->photons();
        for (std::uint32_t i = 0; i < photons.size(); ++i) {
            // ownSprite() recognises sprites by their parent container, so this loop has to run
            // before imagesContainer is reset. Sprites of another renderer keep their pointers.
            if (ownSprite(photons[i]) != nullptr) photons[i].sprite = nullptr;
        }
    }
    // The pass is dropped, not drawn. Left set, the flag would make a later trails() or render()
    // draw into a texture that is gone.
    passWaiting = false;
    releaseLingering();
    lingering.reset();
    if (imagesContainer) imagesContainer->dispose();
    imagesContainer.reset();
    blackField.reset();
    if (floorStep) floorStep->dispose();
    floorStep.reset();
    if (renderTexture) renderTexture->dispose();
    renderTexture.reset();
    renderContainer.reset();
    // The colour textures are static, so a renderer that has been replaced must not take them from
    // its successor.
    if (INSTANCE == this) {
        redTex.reset();
        greenTex.reset();
        blueTex.reset();
        whiteTex.reset();
    }
    engine::Sprite::dispose();
}

void SpaceRenderer::onAdded() {
    // Building happens on the first adding only; putting the layer on the stage again keeps its
    // sprites and trails.
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    setBlendMode(engine::BlendMode::ADD);
    setTouchable(false);

    // requireTexture() throws when a region is missing or the atlases are not built. Nothing has
    // been created at this point, so built() then stays false.
    redTex = AtlasTextures::requireTexture("red");
    greenTex = AtlasTextures::requireTexture("green");
    blueTex = AtlasTextures::requireTexture("blue");
    whiteTex = AtlasTextures::requireTexture("white");

    imagesContainer = std::make_shared<engine::Sprite>();
    lingering = std::make_shared<engine::Sprite>();
    const int w = static_cast<int>(stage()->stageWidth());
    const int h = static_cast<int>(stage()->stageHeight());
    const double scale = engine::Texture::fittingScale(w, h, TEXTURE_SCALE);  // a huge stage: lower
    renderTexture = std::make_shared<engine::RenderTexture>(w, h, true, scale);
    renderContainer = std::make_shared<engine::Image>(renderTexture);
    addChild(renderContainer);

    // The veil must be the first child: it dims the old light before the dots of the same pass are
    // added at full strength. Two passes leave 0.93 * 0.93, about 0.865, of the earlier light.
    // spriteCount() relies on this one extra child.
    blackField = std::make_shared<engine::Quad>(w, h, 0x000000, true);
    blackField->setAlpha(VEIL_ALPHA);
    blackField->setBlendMode(engine::BlendMode::ERASE);
    imagesContainer->addChild(blackField);

    // The result is source * (1 - target) + target * 0, which is 1 - target when the source is
    // white.
    engine::BlendMode::registerMode(INVERT_BLEND_MODE, platform::Context3DBlendFactor::ONE_MINUS_DESTINATION_COLOR,
                                    platform::Context3DBlendFactor::ZERO);
    floorStep = std::make_shared<engine::Sprite>();
    // The order matters. A channel of 5 becomes 250, then 251, then 4; a channel of 0 becomes 255,
    // stays 255 by saturation and returns to 0.
    for (const std::uint32_t color : {0xFFFFFFu, FLOOR_STEP_COLOR, 0xFFFFFFu}) {
        auto quad = std::make_shared<engine::Quad>(w, h, color, true);
        quad->setBlendMode(color == FLOOR_STEP_COLOR ? engine::BlendMode::ADD : INVERT_BLEND_MODE);
        floorStep->addChild(quad);
    }
}

EnginePhoton* SpaceRenderer::ownSprite(const Photon& photon) const {
    EnginePhoton* sprite = EnginePhoton::of(photon.sprite);
    // The parent test rejects sprites of other renderers and those already moved to lingering.
    if (sprite == nullptr || !imagesContainer || sprite->parent() != imagesContainer.get()) return nullptr;
    return sprite;
}

void SpaceRenderer::addPhotonSprite(Photon& photon) {
    if (!imagesContainer) return;
    drawWaitingPass();  // the new dot was not there when that pass was made
    auto sprite = std::make_shared<EnginePhoton>(photon);
    // The container takes over ownership below; the photon's plain pointer holds until
    // removePhotonSprite() or dispose() clears it.
    photon.sprite = sprite.get();
    imagesContainer->addChild(sprite);
}

void SpaceRenderer::removePhotonSprite(Photon& photon) {
    EnginePhoton* sprite = ownSprite(photon);
    if (sprite == nullptr) return;
    // Cleared before the sprite is released, so the photon never points to a destroyed one.
    photon.sprite = nullptr;
    if (passWaiting) {
        // Still part of the waiting pass: kept, in its state then, until drawn.
        lingering->addChild(imagesContainer->removeChild(sprite, false));
    } else {
        imagesContainer->removeChild(sprite, true);
    }
}

void SpaceRenderer::releaseLingering() {
    if (!lingering) return;
    while (lingering->numChildren() > 0) lingering->removeChildAt(lingering->numChildren() - 1, true);
}

void SpaceRenderer::drawPass(bool withLingering) {
    renderTexture->draw(imagesContainer.get(), nullptr, 1.0, 0);
    // Released sprites are drawn after the live ones instead of in creation order, which changes
    // nothing because the dots add their light.
    if (withLingering && lingering->numChildren() > 0) renderTexture->draw(lingering.get(), nullptr, 1.0, 0);
    // Passes 2, 4, 6 and so on end with the floor step. The count runs on across bundles, so a
    // pass drawn alone still counts towards the next step.
    if (++passesDrawn % 2 == 0) renderTexture->draw(floorStep.get(), nullptr, 1.0, 0);
}

void SpaceRenderer::drawWaitingPass() {
    if (!passWaiting) return;
    passWaiting = false;
    renderTexture->drawBundled([this] { drawPass(true); });
    releaseLingering();
}

void SpaceRenderer::clearTrails() {
    if (!renderTexture) return;
    // The waiting pass shows what is being cleared away.
    passWaiting = false;
    releaseLingering();
    // Clearing needs a GPU context; without one the waiting pass is still dropped, but the texture
    // keeps its content.
    if (engine::Engine::currentContext() != nullptr) renderTexture->clear();
}

const std::shared_ptr<engine::RenderTexture>& SpaceRenderer::trails() {
    drawWaitingPass();
    return renderTexture;
}

void SpaceRenderer::render(engine::RenderSupport& support, double parentAlpha) {
    if (passWaiting) {
        // Quads batched so far belong to the current target, so they are sent off before drawing
        // into the texture switches it. All this comes before the base render(), which shows that
        // texture.
        support.finishQuadBatch();
        drawWaitingPass();
        support.applyClipRect();  // the texture's drawing left the scissor its own way
    }
    engine::Sprite::render(support, parentAlpha);
}

bool SpaceRenderer::spritesShowTheirPhotons() const {
    if (Space::INSTANCE == nullptr) return true;
    const PhotonList& photons = Space::INSTANCE->photons();
    for (std::uint32_t i = 0; i < photons.size(); ++i) {
        const EnginePhoton* sprite = EnginePhoton::of(photons[i].sprite);
        if (sprite != nullptr && !sprite->shows(photons[i])) return false;
    }
    return true;
}

void SpaceRenderer::update() {
    if (!imagesContainer) return;
    // Dots that moved since the waiting pass: that pass is drawn alone first.
    if (passWaiting && !spritesShowTheirPhotons()) drawWaitingPass();
    if (Space::INSTANCE != nullptr) {
        PhotonList& photons = Space::INSTANCE->photons();
        for (std::uint32_t i = 0; i < photons.size(); ++i) {
            // Only the registered renderer makes sprites; a photon born before
            // this renderer was built has none.
            if (EnginePhoton* sprite = EnginePhoton::of(photons[i].sprite)) sprite->update(photons[i]);
        }
    }
    // With unmoved dots the first call marks its pass here and the second goes on to draw both. If
    // dots moved in between, the old pass was drawn alone above, the flag is clear again and this
    // call's pass becomes the waiting one.
    if (!passWaiting) {
        passWaiting = true;
        return;
    }
    // The waiting pass (with the sprites released since) and this one.
    passWaiting = false;
    // Lingering sprites join the first pass only, since they were released before the second one
    // was asked for.
    renderTexture->drawBundled([this] {
        drawPass(true);
        drawPass(false);
    });
    releaseLingering();
}

std::size_t SpaceRenderer::spriteCount() const {
    // The veil is a child too: four children mean three live sprites. Lingering sprites are not
    // counted.
    return imagesContainer ? static_cast<std::size_t>(imagesContainer->numChildren() - 1) : 0;
}

}  // namespace game
