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

Magnet::Magnet(double x, double y, double radius, double force) : AbstractOpt(x, y, radius), force(force) {}

void Magnet::processPhoton(Photon& p) {
    const double dx = x() - p.x;
    const double dy = y() - p.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 >= radius2) return;
    const double f = (1 - d2 / radius2) * force * 4 * Space::INSTANCE->screenSizeCorrectionFactor;
    // Towards the centre; a photon exactly on it is pulled along +x (atan2(0, 0) is 0).
    const double theta = std::atan2(dy, dx);
    p.applyMagnetForce(std::cos(theta) * f, std::sin(theta) * f);
}

std::optional<double> Magnet::getProperty(std::string_view name) const {
    if (auto value = kProperties.get(*this, name)) return value;
    return AbstractOpt::getProperty(name);
}

bool Magnet::setProperty(std::string_view name, double value) {
    if (auto done = kProperties.trySet(*this, name, value)) return *done;
    return AbstractOpt::setProperty(name, value);
}

}  // namespace game
