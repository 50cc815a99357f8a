/*
 * Shows a stabilisator as a Segment with an overlay picture, copying radius and angle to it when
 * they differ from the cached values. The constructor ends with redraw(), and the NaN caches make
 * that first call set both.
 */
#include "game/graphics/optics/StabilisatorBody.h"

#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Stabilisator.h"

#include <utility>

namespace game {

StabilisatorBody::StabilisatorBody(std::shared_ptr<Stabilisator> stabilisator)
    : AbstractBody(stabilisator),
      stabilisator(std::move(stabilisator)),
      segment(std::make_shared<Segment>("tip", "segment", "stabilizer")) {
    addChild(segment);
    redraw();
}

void StabilisatorBody::redraw() {
    AbstractBody::redraw();
    if (stabilisator->radius() != cachedRadius) {
        cachedRadius = stabilisator->radius();
        segment->setWidth(cachedRadius);
    }
    if (stabilisator->angle() != cachedAngle) {
        cachedAngle = stabilisator->angle();
        segment->setRotation(cachedAngle);
    }
}

}  // namespace game
