/*
 * Absorbs photons that cross a segment: intersects() classifies the photon's crossing, and the
 * oneway flag decides which of its results destroy the photon.
 */
#include "game/optics/SegmentBlackBody.h"

#include "engine/animation/PropertyTable.h"

#include <cmath>

namespace game {

namespace {

// Property values are doubles, so the flag reads as 1 or 0. NaN needs its own test on writing
// because NaN != 0 is true.
const engine::PropertyTable<SegmentBlackBody> kProperties = {
    {"oneway", [](const SegmentBlackBody& b) { return b.oneway ? 1.0 : 0.0; },
     [](SegmentBlackBody& b, double v) { b.oneway = v != 0 && !std::isnan(v); }},
};

}  // namespace

SegmentBlackBody::SegmentBlackBody(double x, double y, double radius, double angle, bool oneway)
    : WithProperties(x, y, radius, angle), oneway(oneway) {}

void SegmentBlackBody::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (oneway ? r == INTERSECTS_RIGHTTOLEFT : r != INTERSECTS_NONE) p.destroy();
}

const engine::PropertyTable<SegmentBlackBody>& SegmentBlackBody::propertyTable() { return kProperties; }

}  // namespace game
