#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class ColorMatrixFilter;
class Image;
}  // namespace engine

namespace game {

class Receiver;
class ReceiverTriangle;

// The receiver: additive rings on its rim, a glow in the middle whose size
// and opacity follow the fill level (1.5 times the ring's width and fully
// opaque from a level of 2/3 up) and whose tint follows the colour, a ring of
// pulsing triangles pointing inward, tick marks round the rim while the
// receiver is transparent and spokes while it is speed-sensitive. While the
// receiver is broken the view is dimmed to 0.6 with a cross over it, the
// triangles change picture and the glow shrinks by a fifth each frame.
//
// All 64 triangles are made once; a change of radius only places, turns,
// shows and hides them (2 int(r / 15) + 4 shown, at most 64). The ticks and
// spokes are made for the radius at construction and stay so. A colour other
// than the four photon colours is drawn as white.
class ReceiverBody : public AbstractBody {
public:
    static constexpr int maxArrows = 64;

    explicit ReceiverBody(std::shared_ptr<Receiver> element);

    void redraw() override;
    // Stops every triangle's pulse, then the base destroy.
    void destroy() override;

    // For tests.
    [[nodiscard]] const std::shared_ptr<engine::Image>& ring() const { return glowingRing; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& smallRing() const { return glowingRingSmall; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& outerRing() const { return glowingRingVerySmall; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& glow() const { return indicator; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& cross() const { return brokenCross; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& ticks() const { return linesCont; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& spokes() const { return linesCont2; }
    [[nodiscard]] const std::vector<std::shared_ptr<ReceiverTriangle>>& triangleList() const { return triangles; }
    [[nodiscard]] const std::shared_ptr<engine::ColorMatrixFilter>& tint() const { return colorMatrixFilter; }
    [[nodiscard]] double shownValue() const { return receiverValue; }

private:
    void repopulateArrows();
    void recolorize();

    std::shared_ptr<Receiver> receiver;
    double cachedRadius = NaN;    // points
    std::optional<std::uint32_t> cachedColor;  // none until the first recolouring, so any colour (0 too) is tinted
    bool cachedBroken = false;
    std::shared_ptr<engine::Image> glowingRing;
    std::shared_ptr<engine::Image> glowingRingSmall;
    std::shared_ptr<engine::Image> glowingRingVerySmall;
    std::shared_ptr<engine::Image> indicator;
    std::vector<std::shared_ptr<ReceiverTriangle>> triangles;
    std::shared_ptr<engine::Sprite> trianglesCont;
    std::shared_ptr<engine::Image> brokenCross;
    std::shared_ptr<engine::Sprite> linesCont;   // ticks
    std::shared_ptr<engine::Sprite> linesCont2;  // spokes
    std::shared_ptr<engine::ColorMatrixFilter> colorMatrixFilter;
    double receiverValue = 0;  // the fill level shown, 0..1
};

}  // namespace game
