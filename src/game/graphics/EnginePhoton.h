#pragma once

#include "engine/display/Image.h"
#include "game/PhotonSprite.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <typeinfo>

namespace engine {
class Texture;
}

namespace game {

class Photon;

// The glowing dot of one photon: an additive image of one of the four colour
// textures, pivot at its centre, stretched along the flight direction when
// the photon is fast. Owned by the photon renderer's sprite container; the
// photon carries a plain pointer to it (Photon::sprite).
//
// A sprite keeps no pointer to its photon: photons move within the world's
// list when others are removed, so the renderer hands the photon in on every
// update.
class EnginePhoton final : public engine::Image, public PhotonSprite {
public:
    // Speed (pixels per step) above which the dot is stretched and turned.
    static constexpr double STRETCH_SPEED = 4.0;

    explicit EnginePhoton(const Photon& target);

    // Position, stretch and colour from the photon. Fast photons (speed above
    // 4) turn to their angle and stretch to scaleX = speed * 0.5 + 1; slower
    // ones get scaleX 1 and keep their last rotation.
    void update(const Photon& target);
    // Whether update(target) would change nothing: the photon is as it was
    // at the last update (position, angle, speed and colour alike).
    [[nodiscard]] bool shows(const Photon& target) const;

    // The colour texture for a photon colour: blue, green and red by their
    // exact values, white for any other value.
    [[nodiscard]] static const std::shared_ptr<engine::Texture>& textureFor(std::uint32_t color);

    [[nodiscard]] std::uint32_t cachedColor() const { return mCachedColor; }

    // The sprite as an EnginePhoton, or null when it is some other kind (or
    // null). An exact type test: the class is final, and this runs twice per
    // photon per frame, where a cross-cast would cost more than the update.
    [[nodiscard]] static EnginePhoton* of(PhotonSprite* sprite) {
        return sprite != nullptr && typeid(*sprite) == typeid(EnginePhoton) ? static_cast<EnginePhoton*>(sprite)
                                                                             : nullptr;
    }

private:
    void recolor(std::uint32_t color);

    std::uint32_t mCachedColor;  // the photon colour the texture was chosen for
    // The photon's angle and speed at the last update; NaN before the first.
    double mShownAngle = std::numeric_limits<double>::quiet_NaN();
    double mShownSpeed = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace game
