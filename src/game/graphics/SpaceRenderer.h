#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "game/IPhotonRenderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {
class Image;
class Quad;
class RenderTexture;
class Texture;
}  // namespace engine

namespace game {

class EnginePhoton;

// Draws every photon as a glowing dot that leaves a fading trail.
//
// The photon sprites never join the display list. On every update() they are
// drawn, after a nearly transparent black veil (alpha 0.07), into a
// persistent render texture of the stage's size at half resolution (lower
// when the stage needs a texture side beyond the GPU's largest): the veil
// multiplies what is there by 0.93 and the dots add their colour, so a moving
// dot leaves a trail that fades. One image shows that texture, and the layer
// adds it over what lies below (blend mode "add"). The texture holds light
// only: the veil takes colour and alpha alike ("erase"), and the image adds
// colours with factors one and one, so its alpha shows nowhere.
//
// The world calls update() once inside its step and the game step once more
// after it, with nothing moving between: per frame the trails fade by 0.93
// twice and every dot is added twice. That double pass is the game's look.
// The two passes of a frame are drawn as one bundle of the render texture:
// the first update() only marks its pass as waiting, and the second, when no
// dot has moved since, draws veil, dots, veil, dots together, which saves the
// texture one swap, one clear and one full copy per frame. The picture is the
// same: the copy is exact and adding is order-free. A sprite released while
// its pass waits lingers, unseen by everyone, until that pass is drawn. A
// waiting pass is drawn alone before any dot moves or joins, before the layer
// shows the texture and when trails() is read, so nothing can see the texture
// without it.
//
// An 8-bit target cannot darken a channel of 7 or less by multiplying (7 *
// 0.07 rounds to 0), so every second pass ends with the floor step: one
// level (1/255) off every channel, down to zero. Blending only adds, so the
// step inverts the texture (c -> 1 - c), adds one level and inverts it back;
// the floor is where the sum saturates. A trail is thus gone to exactly
// nothing well within two seconds of its light (about half a second from
// full brightness), while a lit trail loses at most that one level every
// second pass, which does not show. The step counts passes, not bundles, so
// passes drawn together and apart still give the same picture.
//
// clearTrails() empties the picture at once (a level loaded or left, the
// world emptied).
//
// Built on the first "addedToStage" (it needs the stage size and the atlas
// textures). The constructor makes the new renderer INSTANCE (no guard).
// Make it with std::make_shared and register it with GameServices.
class SpaceRenderer : public engine::Sprite, public IPhotonRenderer {
public:
    static constexpr double VEIL_ALPHA = 0.07;
    static constexpr double TEXTURE_SCALE = 0.5;  // trail texture pixels per stage point (at most)
    static constexpr std::uint32_t FLOOR_STEP_COLOR = 0x010101;  // taken off by the floor step: one level a channel
    // The blend mode of the floor step's inversions: target = 1 - target
    // (drawn in white; registered when the layer is built).
    static constexpr const char* INVERT_BLEND_MODE = "invert";

    static SpaceRenderer* INSTANCE;
    // The atlas regions "red", "green", "blue" and "white"; set when a
    // renderer is first added to the stage, dropped by its dispose().
    static std::shared_ptr<engine::Texture> redTex;
    static std::shared_ptr<engine::Texture> greenTex;
    static std::shared_ptr<engine::Texture> blueTex;
    static std::shared_ptr<engine::Texture> whiteTex;

    SpaceRenderer();
    ~SpaceRenderer() override;
    // Releases the sprites, the render texture and the colour textures. Safe twice.
    void dispose() override;

    [[nodiscard]] static SpaceRenderer* getInstance() { return INSTANCE; }

    // A new sprite for the photon, stored in photon.sprite and drawn after all
    // older ones. Before the layer has been built (not yet on the stage) the
    // photon gets no sprite and is not drawn.
    void addPhotonSprite(Photon& photon) override;
    // Releases the photon's sprite and clears photon.sprite; a photon whose
    // sprite is not one of this renderer's changes nothing.
    void removePhotonSprite(Photon& photon) override;
    // Moves and recolours every sprite from its photon (Space::INSTANCE) and
    // draws the veil and the sprites into the trail texture.
    void update() override;
    // Empties the trail texture; a pass waiting to be drawn is dropped.
    void clearTrails() override;
    void render(engine::RenderSupport& support, double parentAlpha) override;

    // Live sprites.
    [[nodiscard]] std::size_t spriteCount() const;
    [[nodiscard]] bool built() const { return imagesContainer != nullptr; }
    // The trail texture with every pass drawn (null before the layer is built).
    [[nodiscard]] const std::shared_ptr<engine::RenderTexture>& trails();

private:
    void onAdded();
    [[nodiscard]] EnginePhoton* ownSprite(const Photon& photon) const;
    // Every sprite is as its photon would make it (nothing moved since the last update).
    [[nodiscard]] bool spritesShowTheirPhotons() const;
    // Draws the waiting pass, if any, on its own.
    void drawWaitingPass();
    // One pass into the open bundle: the veil and the dots (and, for the
    // waiting pass, the sprites released since), then every second pass
    // the floor step.
    void drawPass(bool withLingering);
    void releaseLingering();

    std::shared_ptr<engine::Sprite> imagesContainer;      // the veil, then every sprite in creation order; off the display list
    std::shared_ptr<engine::Quad> blackField;             // the veil: stage-sized black quad at alpha 0.07
    std::shared_ptr<engine::Sprite> floorStep;            // invert, add one level, invert; off the display list
    std::shared_ptr<engine::RenderTexture> renderTexture;  // persistent, stage-sized, scale 0.5
    std::shared_ptr<engine::Image> renderContainer;       // shows renderTexture; the layer's only child
    std::shared_ptr<engine::Sprite> lingering;  // sprites released while a pass waits; drawn with it, then disposed
    bool passWaiting = false;                   // an update() whose pass is not yet in the texture
    std::uint64_t passesDrawn = 0;              // passes in the texture so far; the even ones end with the floor step
    engine::EventListenerPtr mAddedListener;
};

}  // namespace game
