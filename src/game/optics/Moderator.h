#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// Multiplies the speed of every crossing photon by `speed`, in either
// direction (a photon crossing back and forth compounds); the direction
// stays and the photon is not moved, but its path starts afresh.
class Moderator : public WithProperties<Moderator, AbstractSegmOpt> {
public:
    Moderator(double x, double y, double radius, double angle, double speed = 1.5);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Moderator"; }

    // Adds "speed".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Moderator>& propertyTable();

    double speed = 1.5;  // factor
};

}  // namespace game
