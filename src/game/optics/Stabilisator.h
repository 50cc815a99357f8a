#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// Sets the speed of every crossing photon to `speed`, in either direction;
// nothing else changes, not even the photon's previous position.
class Stabilisator : public WithProperties<Stabilisator, AbstractSegmOpt> {
public:
    Stabilisator(double x, double y, double radius, double angle, double speed = 3);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Stabilisator"; }

    // Adds "speed".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Stabilisator>& propertyTable();

    double speed = 3;  // pixels per step
};

}  // namespace game
