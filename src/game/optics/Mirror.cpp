#include "game/optics/Mirror.h"

#include "engine/animation/PropertyTable.h"
#include "game/toInt32.h"
#include "platform/Random.h"

namespace game {

namespace {

const engine::PropertyTable<Mirror> kProperties = {
    {"backState", [](const Mirror& m) { return static_cast<double>(m.backState); },
     [](Mirror& m, double v) { m.backState = toInt32(v); }},
};

}  // namespace

Mirror::Mirror(double x, double y, double radius, double angle, int backState)
    : WithProperties(x, y, radius, angle), backState(backState) {}

void Mirror::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (r == INTERSECTS_NONE) return;
    if (r == INTERSECTS_RIGHTTOLEFT) {
        if (backState == BACK_BLACK) {
            // The doomed photon is still seen, with this angle, by the elements
            // after this one until the next flush.
            const double u = platform::Random::uniform();
            p.setA(p.a() + 4 * u);
            p.destroy();
            return;
        }
        if (backState != BACK_MIRROR) return;
    }
    p.setA(p.a() - 2 * (p.a() - angle()));
    p.skipAhead(1);
}

const engine::PropertyTable<Mirror>& Mirror::propertyTable() { return kProperties; }

}  // namespace game
