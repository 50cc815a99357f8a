#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace game {

class Segment;
class Stabilisator;

// The stabiliser: a bar with violet ticks; its speed does not change its look.
class StabilisatorBody : public AbstractBody {
public:
    explicit StabilisatorBody(std::shared_ptr<Stabilisator> stabilisator);

    void redraw() override;

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }

    std::shared_ptr<Stabilisator> stabilisator;

private:
    double cachedRadius = NaN;  // pixels
    double cachedAngle = NaN;   // radians
    std::shared_ptr<Segment> segment;
};

}  // namespace game
