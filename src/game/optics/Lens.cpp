/*
 * Bends photons that cross the segment, using inherited helpers for the crossing test and for the
 * size of the turn.
 */
#include "game/optics/Lens.h"

#include "engine/animation/PropertyTable.h"

#include <cmath>

namespace game {

namespace {

const engine::PropertyTable<Lens> kProperties = {
    {"ior", [](const Lens& l) { return l.ior; }, [](Lens& l, double v) { l.ior = v; }},
};

}  // namespace

Lens::Lens(double x, double y, double radius, double angle, double ior)
    : WithProperties(x, y, radius, angle), ior(ior) {}

void Lens::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (r == INTERSECTS_NONE) return;
    const CurvedFaceHit hit = curvedFaceHit(p, ior);
    const double s = hit.nearA ? -1 : 1;
    // r is itself a factor here, so the numeric values of the INTERSECTS_ constants matter; s
    // reverses the turn for a nearA hit.
    p.setA(p.a() + r * (s * hit.turn));
    p.skipAhead(2);
}

const engine::PropertyTable<Lens>& Lens::propertyTable() { return kProperties; }

}  // namespace game
