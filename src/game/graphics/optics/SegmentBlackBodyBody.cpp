/*
 * Mirrors a black segment's one-way flag, length and angle onto a Segment drawing, changing only
 * what differs from the cached values. The constructor sets neither length nor angle; the NaN
 * caches make the first redraw() apply both.
 */
#include "game/graphics/optics/SegmentBlackBodyBody.h"

#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/SegmentBlackBody.h"

#include <utility>

namespace game {

// The parameter hides the member of the same name; the base class is initialised first, so it gets
// the pointer before the move empties it.
SegmentBlackBodyBody::SegmentBlackBodyBody(std::shared_ptr<SegmentBlackBody> segmentBlackBody)
    : AbstractBody(segmentBlackBody),
      segmentBlackBody(std::move(segmentBlackBody)),
      segment(std::make_shared<Segment>("tip", "segment")) {
    addChild(segment);
    // Drawn by the first frame's update.
}

void SegmentBlackBodyBody::redraw() {
    if (segmentBlackBody->oneway != cachedOneway) {
        cachedOneway = segmentBlackBody->oneway;
        // Body first, then tips: the new tips end up above the new body.
        segment->setBodyID(cachedOneway ? "half_segment" : "segment");
        segment->setTipID(cachedOneway ? "half_tip" : "tip");
    }
    if (segmentBlackBody->radius() != cachedRadius) {
        cachedRadius = segmentBlackBody->radius();
        segment->setWidth(cachedRadius);
    }
    if (segmentBlackBody->angle() != cachedAngle) {
        cachedAngle = segmentBlackBody->angle();
        segment->setRotation(cachedAngle);
    }
    AbstractBody::redraw();
}

}  // namespace game
