/*
 * Recolours each photon that crosses the segment and, if diffuse calls for it, scatters it within
 * a width that setDiffuse precomputes in radians.
 */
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
    : WithProperties(x, y, radius, angle), color(color) {
    setDiffuse(diffuse);
    diffuseRads = diffuse * PI * 2;
}

void Luminophore::setDiffuse(double value) {
    _diffuse = value;
    // Kept in step with _diffuse, because scatters() tests the fraction while processPhoton uses
    // the radians.
    diffuseRads = value * PI * 2;
}

void Luminophore::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    p.c = color;
    // The colour is already set, so a photon that is not scattered still changes colour but keeps
    // its course and position.
    if (!scatters()) return;
    const double w = math::pseudoRandom();
    // With diffuse 0.5 the width is pi, so w = 0.75 turns the photon by +pi / 4.
    p.setA(p.a() + (w - 0.5) * diffuseRads);
    p.skipAhead(2);
}

const engine::PropertyTable<Luminophore>& Luminophore::propertyTable() { return kProperties; }

}  // namespace game
