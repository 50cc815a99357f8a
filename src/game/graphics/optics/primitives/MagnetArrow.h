#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Image;
}  // namespace engine

namespace game {

// One arrow of the magnet view: a "triangle" picture 0.35 T wide
// (T = the text button height) that slides along the arrow's local x axis
// from +w to -w every 0.8 s (w = the picture's width) and fades in and out
// over each slide (0.4 s each way), so its jump back is unseen. A `shifted`
// arrow runs half a slide ahead. The two tweens run on the engine's juggler
// until destroy() or dispose(), also while the arrow is invisible.
class MagnetArrow : public engine::Sprite {
public:
    explicit MagnetArrow(bool shifted);

    // Stops both tweens, then leaves the parent and is disposed.
    void destroy();
    // Also stops both tweens, so a disposed arrow is never animated again.
    void dispose() override;

    [[nodiscard]] const std::shared_ptr<engine::Image>& image() const { return mImage; }

private:
    void stopTweens();

    std::shared_ptr<engine::Image> mImage;
};

}  // namespace game
