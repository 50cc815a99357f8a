#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <cstdint>
#include <memory>

namespace engine {
class ColorMatrixFilter;
}

namespace game {

class Emitter;
class Segment;

// The emitter: the luminophore's thick red bar without stripes, drawn
// additively so that it glows, and tinted to the emitter's colour and
// lifted towards white (fully, for a white emitter) by a colour-matrix
// filter on the whole view.
class EmitterBody : public AbstractBody {
public:
    explicit EmitterBody(std::shared_ptr<Emitter> emitter);

    void redraw() override;
    void destroy() override;

    // Makes `filter` the emitter tint of `color`: the identity, then the
    // adjustments of that colour.
    static void tint(engine::ColorMatrixFilter& filter, std::uint32_t color);

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }
    [[nodiscard]] const std::shared_ptr<engine::ColorMatrixFilter>& tintFilter() const { return colorMatrixFilter; }

private:
    void recolor();

    std::shared_ptr<Emitter> emitter;
    double cachedRadius = NaN;      // pixels
    std::uint32_t cachedColor = 0;  // 0: untinted until a colour is applied
    double cachedAngle = NaN;       // radians
    std::shared_ptr<Segment> segment;
    std::shared_ptr<engine::ColorMatrixFilter> colorMatrixFilter;  // on the view itself
};

}  // namespace game
