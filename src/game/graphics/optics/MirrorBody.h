#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace game {

class Mirror;
class Segment;

// The mirror: a plain bar whose overlay shows what the back side does
// (hatching: reflects; a dark half: absorbs; triangles: lets through).
class MirrorBody : public AbstractBody {
public:
    explicit MirrorBody(std::shared_ptr<Mirror> mirror);

    void redraw() override;
    void destroy() override;

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }

private:
    std::shared_ptr<Mirror> mirror;
    double cachedRadius = NaN;  // pixels
    double cachedAngle = NaN;   // radians
    int backState = 0;          // back-side state last shown; 0 before the first redraw
    std::shared_ptr<Segment> segment;
};

}  // namespace game
