#include "game/optics/Prism.h"

#include "game/GameServices.h"
#include "game/Space.h"
#include "engine/animation/PropertyTable.h"
#include "platform/Random.h"

#include <cmath>

namespace game {

namespace {

const engine::PropertyTable<Prism> kProperties = {
    {"spread", [](const Prism& p) { return p.spread; }, [](Prism& p, double v) { p.spread = v; }},
    {"separation", [](const Prism& p) { return p.separation(); }, [](Prism& p, double v) { p.setSeparation(v); }},
};

double uniform() { return platform::Random::uniform(); }

// Green turns either way: +0.95 or -0.95 of its share, by a fresh draw.
double greenSign() { return uniform() > 0.5 ? 0.95 : -0.95; }

}  // namespace

Prism::Prism(double x, double y, double radius, double angle, double spread, double separation)
    : WithProperties(x, y, radius, angle), spread(spread) {
    setSeparation(separation);
}

void Prism::setSeparation(double value) { _separation = storedSeparation(value); }

// std::pow(0, 0) is 1, as the turns need (separation 0 makes q exactly 1).
double Prism::drawQ() const { return std::pow(uniform(), _separation); }

void Prism::turnAndStep(Photon& p, double turn) {
    p.setA(p.a() + turn);
    step(p);
}

void Prism::step(Photon& p) {
    p.skipAhead(1);
}

void Prism::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (r == INTERSECTS_NONE) return;
    switch (p.c) {
        case Space::RED: {
            const double q = drawQ();
            turnAndStep(p, (q - 1) * spread);
            return;
        }
        case Space::GREEN: {
            const double q = drawQ();
            const double sigma = greenSign();
            turnAndStep(p, sigma * q * spread);
            return;
        }
        case Space::BLUE: {
            const double q = drawQ();
            turnAndStep(p, (1 - q) * spread);
            return;
        }
        case Space::WHITE: {
            Space& space = *Space::INSTANCE;
            // Both new photons start one step ahead of the white one, which is
            // not changed until both exist. Appending never moves p (PhotonList).
            const double startX = p.x + p.vx;
            const double startY = p.y + p.vy;
            const double q1 = drawQ();
            Photon& red = space.createPhoton(startX, startY, p.a() + (q1 - 1) * spread, p.s(), Space::RED);
            GameServices::addPhotonSprite(red);
            const double q2 = drawQ();
            Photon& blue = space.createPhoton(startX, startY, p.a() + (1 - q2) * spread, p.s(), Space::BLUE);
            GameServices::addPhotonSprite(blue);
            const double q3 = drawQ();
            const double sigma = greenSign();
            p.setA(p.a() + sigma * q3 * spread);
            p.c = Space::GREEN;
            // The previous position stays: for the rest of this step the path
            // reaches from before the last move to here.
            p.x += p.vx;
            p.y += p.vy;
            return;
        }
        default:
            // Not a photon colour: no turn (the velocity is left exactly as it is).
            step(p);
            return;
    }
}

const engine::PropertyTable<Prism>& Prism::propertyTable() { return kProperties; }

}  // namespace game
