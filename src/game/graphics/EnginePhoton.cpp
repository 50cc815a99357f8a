/*
 * Keeps a dot image in step with a photon. The constructor chooses the texture and centres the
 * pivot, update() copies the photon's state and records its angle and speed, and shows() compares
 * a photon with that record, which lets the renderer see whether a dot is still current before it
 * draws.
 */
#include "game/graphics/EnginePhoton.h"

#include "engine/display/BlendMode.h"
#include "game/Photon.h"
#include "game/Space.h"
#include "game/graphics/SpaceRenderer.h"

namespace game {

EnginePhoton::EnginePhoton(const Photon& target) : engine::Image(textureFor(target.c)), mCachedColor(target.c) {
    setX(target.x);
    setY(target.y);
    setBlendMode(engine::BlendMode::ADD);
    // Set once, before update() can stretch the dot. recolor() leaves the pivot alone, so a dot
    // stays centred only if the four textures share one size.
    setPivotX(width() / 2);
    setPivotY(height() / 2);
}

void EnginePhoton::update(const Photon& target) {
    mShownAngle = target.a();
    mShownSpeed = target.s();
    setX(target.x);
    setY(target.y);
    // Speed 6 gives a scaleX of 6 * 0.5 + 1 = 4. Speed 4 exactly takes the other branch and gives
    // 1, so the length jumps to about 3 just above the limit.
    if (target.s() > STRETCH_SPEED) {
        setRotation(target.a());
        setScaleX(target.s() * 0.5 + 1);
    } else {
        setScaleX(1);
    }
    if (target.c != mCachedColor) recolor(target.c);
}

bool EnginePhoton::shows(const Photon& target) const {
    // NaN equals nothing, so this is false until the first update(), even where position and
    // colour already match. Scale and rotation need no test because they follow from speed and
    // angle.
    return x() == target.x && y() == target.y && mShownAngle == target.a() && mShownSpeed == target.s() &&
           mCachedColor == target.c;
}

// Returns a reference to the renderer's shared pointer, which is null until a renderer has been
// added to the stage.
const std::shared_ptr<engine::Texture>& EnginePhoton::textureFor(std::uint32_t color) {
    switch (color) {
        case Space::BLUE: return SpaceRenderer::blueTex;
        case Space::GREEN: return SpaceRenderer::greenTex;
        case Space::RED: return SpaceRenderer::redTex;
        default: return SpaceRenderer::whiteTex;
    }
}

void EnginePhoton::recolor(std::uint32_t color) {
    mCachedColor = color;
    setTexture(textureFor(color));
}

}  // namespace game
