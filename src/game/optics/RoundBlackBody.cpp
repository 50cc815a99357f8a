/*
 * Destroys photons inside a disc: the bounding box rejects distant ones cheaply, and comparing the
 * squared distance with radius2 avoids a square root.
 */
#include "game/optics/RoundBlackBody.h"

#include "game/Photon.h"

namespace game {

RoundBlackBody::RoundBlackBody(double x, double y, double radius) : AbstractOpt(x, y, radius) { updateBounds(); }

void RoundBlackBody::processPhoton(Photon& p) {
    if (!(left < p.x && p.x < right && top < p.y && p.y < bottom)) return;
    const double dx = x() - p.x;
    const double dy = y() - p.y;
    if (dx * dx + dy * dy < radius2) p.destroy();
}

}  // namespace game
