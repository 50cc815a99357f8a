#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// A curved mirror: it reflects like Mirror and adds a turn of
// s * ior * d / radius radians, d being the photon's distance (pixels) from
// the centre after its crossing move, the sign s chosen so that a positive
// ior turns the photon towards the perpendicular through the centre (focal
// length about radius / ior pixels). The back face reflects (backState 1),
// absorbs (2) or lets photons through (any other value). A reflected photon
// moves two steps along its new course.
class LensMirror : public WithProperties<LensMirror, AbstractSegmOpt> {
public:
    LensMirror(double x, double y, double radius, double angle, double ior = 1.0, int backState = 1);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "LensMirror"; }

    // Adds "ior" and "backState" (truncated to an integer).
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<LensMirror>& propertyTable();

    int backState = 1;
    double ior = 1.0;  // dimensionless; 0 makes a plane mirror
};

}  // namespace game
