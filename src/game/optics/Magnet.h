#pragma once

#include "game/optics/AbstractOpt.h"

namespace game {

// A disc that pulls every photon inside it towards its centre every step (a
// negative force pushes): the velocity gains
// (1 - d^2 / radius^2) * force * 4 * Space::screenSizeCorrectionFactor
// pixels per step towards the centre, strongest there and nothing at the rim.
// The photon's speed changes with its direction.
class Magnet : public AbstractOpt {
public:
    Magnet(double x, double y, double radius, double force = 1);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Magnet"; }

    // Adds "force".
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    double force = 1;
};

}  // namespace game
