/*
 * Adds a central pull to the velocity of photons inside the disc, working from squared distances
 * so that no square root is needed.
 */
#include "game/optics/Magnet.h"

#include "game/Photon.h"
#include "game/Space.h"
#include "engine/animation/PropertyTable.h"

#include <cmath>

namespace game {

namespace {

const engine::PropertyTable<Magnet> kProperties = {
    {"force", [](const Magnet& m) { return m.force; }, [](Magnet& m, double v) { m.force = v; }},
};

}  // namespace

Magnet::Magnet(double x, double y, double radius, double force) : WithProperties(x, y, radius), force(force) {}

void Magnet::processPhoton(Photon& p) {
    const double dx = x() - p.x;
    const double dy = y() - p.y;
    const double d2 = dx * dx + dy * dy;
    // The rim counts as outside, which also keeps a zero radius from reaching the division below.
    if (d2 >= radius2) return;
    // Halfway to the rim d2 / radius2 is 0.25, so force 1 gives 3 times the correction factor.
    const double f = (1 - d2 / radius2) * force * 4 * Space::INSTANCE->screenSizeCorrectionFactor;
    // Towards the centre; a photon exactly on it is pulled along +x (atan2(0, 0) is 0).
    const double theta = std::atan2(dy, dx);
    p.applyMagnetForce(std::cos(theta) * f, std::sin(theta) * f);
}

const engine::PropertyTable<Magnet>& Magnet::propertyTable() { return kProperties; }

}  // namespace game
