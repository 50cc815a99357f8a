#include "game/optics/Moderator.h"

#include "engine/animation/PropertyTable.h"

namespace game {

namespace {

const engine::PropertyTable<Moderator> kProperties = {
    {"speed", [](const Moderator& m) { return m.speed; }, [](Moderator& m, double v) { m.speed = v; }},
};

}  // namespace

Moderator::Moderator(double x, double y, double radius, double angle, double speed)
    : AbstractSegmOpt(x, y, radius, angle), speed(speed) {}

void Moderator::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    p.setS(p.s() * speed);
    p.oldx = p.x;
    p.oldy = p.y;
}

std::optional<double> Moderator::getProperty(std::string_view name) const {
    if (auto value = kProperties.get(*this, name)) return value;
    return AbstractSegmOpt::getProperty(name);
}

bool Moderator::setProperty(std::string_view name, double value) {
    if (auto done = kProperties.trySet(*this, name, value)) return *done;
    return AbstractSegmOpt::setProperty(name, value);
}

}  // namespace game
