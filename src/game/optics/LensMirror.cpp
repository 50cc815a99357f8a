/*
 * Reflects crossing photons and adds a curvature turn in a single angle change, after the back
 * face has had its chance to absorb them or let them through.
 */
#include "game/optics/LensMirror.h"

#include "engine/animation/PropertyTable.h"
#include "game/toInt32.h"

#include <cmath>

namespace game {

namespace {

const engine::PropertyTable<LensMirror> kProperties = {
    {"ior", [](const LensMirror& m) { return m.ior; }, [](LensMirror& m, double v) { m.ior = v; }},
    {"backState", [](const LensMirror& m) { return static_cast<double>(m.backState); },
     [](LensMirror& m, double v) { m.backState = toInt32(v); }},
};

}  // namespace

LensMirror::LensMirror(double x, double y, double radius, double angle, double ior, int backState)
    : WithProperties(x, y, radius, angle), backState(backState), ior(ior) {}

void LensMirror::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (r == INTERSECTS_NONE) return;
    // Only back-face crossings are filtered here; with backState 1 they go on to the same
    // reflection as the front.
    if (r == INTERSECTS_RIGHTTOLEFT && backState != 1) {
        if (backState == 2) p.destroy();
        return;
    }
    const CurvedFaceHit hit = curvedFaceHit(p, ior);
    const bool nearA = hit.nearA;
    double s;
    if (r == INTERSECTS_LEFTTORIGHT) s = nearA ? 1 : -1;
    else s = nearA ? -1 : 1;
    // Without the curvature term this is 2 * angle() - a: a segment at 0.5 sends a photon heading
    // 0.8 off at 0.2.
    p.setA(p.a() + (s * hit.turn - 2 * (p.a() - angle())));
    p.skipAhead(2);
}

const engine::PropertyTable<LensMirror>& LensMirror::propertyTable() { return kProperties; }

}  // namespace game
