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
    : AbstractSegmOpt(x, y, radius, angle), ior(ior) {}

void Lens::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (r == INTERSECTS_NONE) return;
    const double px = p.x;
    const double py = p.y;
    const double cx0 = x() - px;
    const double cy0 = y() - py;
    const double d = std::sqrt(cx0 * cx0 + cy0 * cy0);
    const double k = ior * d / radius();
    const double ax = px - A.x;
    const double ay = py - A.y;
    const double bx = px - B.x;
    const double by = py - B.y;
    const double s = ax * ax + ay * ay > bx * bx + by * by ? 1 : -1;
    p.setA(p.a() + r * (s * k));
    p.skipAhead(2);
}

std::optional<double> Lens::getProperty(std::string_view name) const {
    if (auto value = kProperties.get(*this, name)) return value;
    return AbstractSegmOpt::getProperty(name);
}

bool Lens::setProperty(std::string_view name, double value) {
    if (auto done = kProperties.trySet(*this, name, value)) return *done;
    return AbstractSegmOpt::setProperty(name, value);
}

}  // namespace game
