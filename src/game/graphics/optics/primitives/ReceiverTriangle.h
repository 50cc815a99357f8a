#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Image;
class Texture;
class Tween;
}  // namespace engine

namespace game {

// One triangle of the receiver view's ring: a picture 0.25 T wide
// (T = the text button height) pointing towards the sprite's origin from
// just outside it, swelling from 0.8 to 1.2 times its size and back, 0.8 s
// each way, for as long as it lives. With `oppositePhase` it starts at the
// end of its first swell, so neighbours pulse against each other. The pulse
// runs on the engine's juggler until destroy() or dispose().
class ReceiverTriangle : public engine::Sprite {
public:
    explicit ReceiverTriangle(bool oppositePhase = false);

    // Stops the pulse (the triangle stays where it is).
    void destroy();
    // Also stops the pulse, so a disposed triangle is never animated again.
    void dispose() override;

    // The picture shown (its size stays).
    void setTexture(std::shared_ptr<engine::Texture> value);
    // "nextLevelButton0000" while broken, else "speedButton0000".
    void setBroken(bool value);

    [[nodiscard]] const std::shared_ptr<engine::Image>& image() const { return triangle; }
    [[nodiscard]] const std::shared_ptr<engine::Tween>& pulse() const { return tween; }

private:
    std::shared_ptr<engine::Image> triangle;
    std::shared_ptr<engine::Tween> tween;
};

}  // namespace game
