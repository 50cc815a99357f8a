#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// A thin lens: a photon crossing it, in either direction, turns by
// ior * d / radius radians, d being its distance (pixels) from the centre
// after the crossing move; a positive ior turns it towards the perpendicular
// through the centre (focal length about radius / ior pixels), a negative one
// away from it. The photon then moves two steps along its new course.
class Lens : public WithProperties<Lens, AbstractSegmOpt> {
public:
    Lens(double x, double y, double radius, double angle, double ior = 1.0);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Lens"; }

    // Adds "ior".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Lens>& propertyTable();

    double ior = 1.0;  // dimensionless; 0 lets photons through unturned
};

}  // namespace game
