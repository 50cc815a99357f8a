#include "game/optics/Luminophore.h"

#include "game/math.h"
#include "engine/animation/PropertyTable.h"
#include "game/toInt32.h"

namespace game {

namespace {

const engine::PropertyTable<Luminophore> kProperties = {
    {"color", [](const Luminophore& l) { return static_cast<double>(l.color); },
     [](Luminophore& l, double v) { l.color = toUint32(v); }},
    {"diffuse", [](const Luminophore& l) { return l.diffuse(); }, [](Luminophore& l, double v) { l.setDiffuse(v); }},
};

}  // namespace

Luminophore::Luminophore(double x, double y, double radius, double angle, std::uint32_t color, double diffuse)
    : AbstractSegmOpt(x, y, radius, angle), color(color) {
    setDiffuse(diffuse);
    diffuseRads = diffuse * PI * 2;
}

void Luminophore::setDiffuse(double value) {
    _diffuse = value;
    diffuseRads = value * PI * 2;
}

void Luminophore::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    p.c = color;
    if (!scatters()) return;
    const double w = math::pseudoRandom();
    p.setA(p.a() + (w - 0.5) * diffuseRads);
    p.skipAhead(2);
}

std::optional<double> Luminophore::getProperty(std::string_view name) const {
    if (auto value = kProperties.get(*this, name)) return value;
    return AbstractSegmOpt::getProperty(name);
}

bool Luminophore::setProperty(std::string_view name, double value) {
    if (auto done = kProperties.trySet(*this, name, value)) return *done;
    return AbstractSegmOpt::setProperty(name, value);
}

}  // namespace game
