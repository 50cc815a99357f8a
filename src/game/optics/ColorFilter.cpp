/*
 * Recolours or destroys photons that cross a straight segment, scattering the survivors when
 * diffuse; only the photon handling differs from its base.
 */
#include "game/optics/ColorFilter.h"

#include "game/Space.h"
#include "platform/Random.h"

namespace game {

ColorFilter::ColorFilter(double x, double y, double radius, double angle, std::uint32_t color, double diffuse)
    : Luminophore(x, y, radius, angle, color, diffuse) {}

void ColorFilter::processPhoton(Photon& p) {
    if (intersects(p) == INTERSECTS_NONE) return;
    if (p.c != color && p.c != Space::WHITE) {
        p.destroy();
        return;
    }
    p.c = color;
    if (!scatters()) return;
    const double u = platform::Random::uniform();
    // A draw of 0.75 turns the photon by a quarter of diffuseRads.
    p.setA(p.a() + (u - 0.5) * diffuseRads);
    p.skipAhead(1);
}

}  // namespace game
