/*
 * Scales the speed of photons that cross the segment, leaving their heading and position alone.
 */
#include "game/optics/Moderator.h"

#include "engine/animation/PropertyTable.h"

namespace game {

namespace {

const engine::PropertyTable<Moderator> kProperties = {
    {"speed", [](const Moderator& m) { return m.speed; }, [](Moderator& m, double v) { m.speed = v; }},
};

}  // namespace

Moderator::Moderator(double x, double y, double radius, double angle, double speed)
    : WithProperties(x, y, radius, angle), speed(speed) {}

void Moderator::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    p.setS(p.s() * speed);
    // The photon stays where it is, so its old position is moved up to it; otherwise later
    // elements could still see this step's crossing.
    p.oldx = p.x;
    p.oldy = p.y;
}

const engine::PropertyTable<Moderator>& Moderator::propertyTable() { return kProperties; }

}  // namespace game
