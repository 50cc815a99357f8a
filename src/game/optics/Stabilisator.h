#pragma once

#include "game/optics/AbstractSegmOpt.h"

namespace game {

// Sets the speed of every crossing photon to `speed`, in either direction;
// nothing else changes, not even the photon's previous position.
class Stabilisator : public AbstractSegmOpt {
public:
    Stabilisator(double x, double y, double radius, double angle, double speed = 3);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Stabilisator"; }

    // Adds "speed".
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    double speed = 3;  // pixels per step
};

}  // namespace game
