#pragma once

#include "game/optics/AbstractSegmOpt.h"

namespace game {

// Multiplies the speed of every crossing photon by `speed`, in either
// direction (a photon crossing back and forth compounds); the direction
// stays and the photon is not moved, but its path starts afresh.
class Moderator : public AbstractSegmOpt {
public:
    Moderator(double x, double y, double radius, double angle, double speed = 1.5);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Moderator"; }

    // Adds "speed".
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    double speed = 1.5;  // factor
};

}  // namespace game
