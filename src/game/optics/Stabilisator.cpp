/*
 * Gives photons that cross a segment the speed held by the element, which the property table
 * exposes by name.
 */
#include "game/optics/Stabilisator.h"

#include "engine/animation/PropertyTable.h"

namespace game {

namespace {

const engine::PropertyTable<Stabilisator> kProperties = {
    {"speed", [](const Stabilisator& m) { return m.speed; }, [](Stabilisator& m, double v) { m.speed = v; }},
};

}  // namespace

Stabilisator::Stabilisator(double x, double y, double radius, double angle, double speed)
    : WithProperties(x, y, radius, angle), speed(speed) {}

void Stabilisator::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    // The field is read at the crossing, so a new speed affects later crossings, not photons
    // already past.
    p.setS(speed);
}

const engine::PropertyTable<Stabilisator>& Stabilisator::propertyTable() { return kProperties; }

}  // namespace game
