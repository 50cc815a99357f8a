/*
 * Draws a mirror as one segment that follows the element's angle and radius, with an overlay
 * chosen by the back state. redraw() touches the segment only where a value differs from the one
 * last applied. The constructor calls it once, so the bar is complete before the first frame.
 */
#include "game/graphics/optics/MirrorBody.h"

#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Mirror.h"

#include <utility>

namespace game {

MirrorBody::MirrorBody(std::shared_ptr<Mirror> mirror)
    : AbstractBody(mirror), mirror(std::move(mirror)), segment(std::make_shared<Segment>("tip", "segment")) {
    addChild(segment);
    redraw();
}

void MirrorBody::redraw() {
    AbstractBody::redraw();
    if (mirror->angle() != cachedAngle) {
        cachedAngle = mirror->angle();
        segment->setRotation(cachedAngle);
    }
    if (mirror->radius() != cachedRadius) {
        cachedRadius = mirror->radius();
        segment->setWidth(cachedRadius);
    }
    if (mirror->backState != backState) {
        // Stored before the switch, so an unknown state is also remembered and not looked at again
        // on each frame.
        backState = mirror->backState;
        switch (backState) {
            case Mirror::BACK_MIRROR: segment->setOverlayID("bars_asimm"); break;
            case Mirror::BACK_BLACK: segment->setOverlayID("half_segment"); break;
            case Mirror::BACK_TRANSPARENT: segment->setOverlayID("tris"); break;
            default: break;  // an unknown state keeps the overlay it had
        }
    }
}

void MirrorBody::destroy() {
    segment->destroy();
    AbstractBody::destroy();
}

}  // namespace game
