#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <cstdint>
#include <memory>

namespace engine {
class ColorMatrixFilter;
}

namespace game {

class Luminophore;
class Segment;

// The luminophore: a thick glowing bar with diagonal stripes. Its pictures
// are drawn in the red of the photon colour RED; a colour-matrix filter on
// the bar turns them to the element's colour (green and blue by turning the
// hue; white keeps the red pictures).
class LuminophoreBody : public AbstractBody {
public:
    explicit LuminophoreBody(std::shared_ptr<Luminophore> luminophore);

    void redraw() override;
    void destroy() override;

    // Makes `filter` the luminophore tint of `color`: the identity, then the
    // adjustments of that colour.
    static void tint(engine::ColorMatrixFilter& filter, std::uint32_t color);

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }
    [[nodiscard]] const std::shared_ptr<engine::ColorMatrixFilter>& tintFilter() const { return cmFilter; }

    std::shared_ptr<Segment> segment;

private:
    void recolor();

    std::shared_ptr<Luminophore> luminophore;
    double cachedRadius = NaN;     // pixels
    double cachedAngle = NaN;      // radians
    std::uint32_t cachedColor = 0;  // 0: untinted until a colour is applied
    std::shared_ptr<engine::ColorMatrixFilter> cmFilter;  // on the segment
};

}  // namespace game
