#include "game/optics/Stabilisator.h"

#include "engine/animation/PropertyTable.h"

namespace game {

namespace {

const engine::PropertyTable<Stabilisator> kProperties = {
    {"speed", [](const Stabilisator& m) { return m.speed; }, [](Stabilisator& m, double v) { m.speed = v; }},
};

}  // namespace

Stabilisator::Stabilisator(double x, double y, double radius, double angle, double speed)
    : AbstractSegmOpt(x, y, radius, angle), speed(speed) {}

void Stabilisator::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    p.setS(speed);
}

std::optional<double> Stabilisator::getProperty(std::string_view name) const {
    if (auto value = kProperties.get(*this, name)) return value;
    return AbstractSegmOpt::getProperty(name);
}

bool Stabilisator::setProperty(std::string_view name, double value) {
    if (auto done = kProperties.trySet(*this, name, value)) return *done;
    return AbstractSegmOpt::setProperty(name, value);
}

}  // namespace game
