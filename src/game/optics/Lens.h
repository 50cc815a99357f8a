#pragma once

#include "game/optics/AbstractSegmOpt.h"

namespace game {

// A thin lens: a photon crossing it, in either direction, turns by
// ior * d / radius radians, d being its distance (pixels) from the centre
// after the crossing move; a positive ior turns it towards the perpendicular
// through the centre (focal length about radius / ior pixels), a negative one
// away from it. The photon then moves two steps along its new course.
class Lens : public AbstractSegmOpt {
public:
    Lens(double x, double y, double radius, double angle, double ior = 1.0);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Lens"; }

    // Adds "ior".
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    double ior = 1.0;  // dimensionless; 0 lets photons through unturned
};

}  // namespace game
