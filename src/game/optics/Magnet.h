#pragma once

#include "game/optics/AbstractOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// A disc that pulls every photon inside it towards its centre every step (a
// negative force pushes): the velocity gains
// (1 - d^2 / radius^2) * force * 4 * Space::screenSizeCorrectionFactor
// pixels per step towards the centre, strongest there and nothing at the rim.
// The photon's speed changes with its direction.
class Magnet : public WithProperties<Magnet, AbstractOpt> {
public:
    Magnet(double x, double y, double radius, double force = 1);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Magnet"; }

    // Adds "force".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Magnet>& propertyTable();

    double force = 1;
};

}  // namespace game
