#include "game/graphics/SpaceRenderer.h"

#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/textures/RenderTexture.h"
#include "game/Photon.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/EnginePhoton.h"

namespace game {

SpaceRenderer* SpaceRenderer::INSTANCE = nullptr;
std::shared_ptr<engine::Texture> SpaceRenderer::redTex;
std::shared_ptr<engine::Texture> SpaceRenderer::greenTex;
std::shared_ptr<engine::Texture> SpaceRenderer::blueTex;
std::shared_ptr<engine::Texture> SpaceRenderer::whiteTex;

SpaceRenderer::SpaceRenderer() {
    INSTANCE = this;
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

SpaceRenderer::~SpaceRenderer() {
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
            if (ownSprite(photons[i]) != nullptr) photons[i].sprite = nullptr;
        }
    }
    if (imagesContainer) imagesContainer->dispose();
    imagesContainer.reset();
    blackField.reset();
    if (renderTexture) renderTexture->dispose();
    renderTexture.reset();
    renderContainer.reset();
    if (INSTANCE == this) {
        redTex.reset();
        greenTex.reset();
        blueTex.reset();
        whiteTex.reset();
    }
    engine::Sprite::dispose();
}

void SpaceRenderer::onAdded() {
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    setBlendMode(engine::BlendMode::ADD);
    setTouchable(false);

    redTex = AtlasTextures::requireTexture("red");
    greenTex = AtlasTextures::requireTexture("green");
    blueTex = AtlasTextures::requireTexture("blue");
    whiteTex = AtlasTextures::requireTexture("white");

    imagesContainer = std::make_shared<engine::Sprite>();
    const int w = static_cast<int>(stage()->stageWidth());
    const int h = static_cast<int>(stage()->stageHeight());
    renderTexture = std::make_shared<engine::RenderTexture>(w, h, true, TEXTURE_SCALE);
    renderContainer = std::make_shared<engine::Image>(renderTexture);
    addChild(renderContainer);

    blackField = std::make_shared<engine::Quad>(w, h, 0x000000, true);
    blackField->setAlpha(VEIL_ALPHA);
    imagesContainer->addChild(blackField);
}

EnginePhoton* SpaceRenderer::ownSprite(const Photon& photon) const {
    EnginePhoton* sprite = EnginePhoton::of(photon.sprite);
    if (sprite == nullptr || !imagesContainer || sprite->parent() != imagesContainer.get()) return nullptr;
    return sprite;
}

void SpaceRenderer::addPhotonSprite(Photon& photon) {
    if (!imagesContainer) return;
    auto sprite = std::make_shared<EnginePhoton>(photon);
    photon.sprite = sprite.get();
    imagesContainer->addChild(sprite);
}

void SpaceRenderer::removePhotonSprite(Photon& photon) {
    EnginePhoton* sprite = ownSprite(photon);
    if (sprite == nullptr) return;
    photon.sprite = nullptr;
    imagesContainer->removeChild(sprite, true);
}

void SpaceRenderer::update() {
    if (!imagesContainer) return;
    if (Space::INSTANCE != nullptr) {
        PhotonList& photons = Space::INSTANCE->photons();
        for (std::uint32_t i = 0; i < photons.size(); ++i) {
            // Only the registered renderer makes sprites; a photon born before
            // this renderer was built has none.
            if (EnginePhoton* sprite = EnginePhoton::of(photons[i].sprite)) sprite->update(photons[i]);
        }
    }
    renderTexture->draw(imagesContainer.get(), nullptr, 1.0, 0);
}

std::size_t SpaceRenderer::spriteCount() const {
    return imagesContainer ? static_cast<std::size_t>(imagesContainer->numChildren() - 1) : 0;
}

}  // namespace game
