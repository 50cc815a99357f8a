#pragma once

#include "game/optics/Luminophore.h"

namespace game {

// Lets through photons of its colour, and white photons, which take its
// colour; destroys every other crossing photon (a white filter passes only
// white). With a diffuse above 0 a passing photon is scattered by up to
// +/- diffuse * pi radians (a fresh draw) and moved one step.
class ColorFilter : public Luminophore {
public:
    ColorFilter(double x, double y, double radius, double angle, std::uint32_t color, double diffuse = 0);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "ColorFilter"; }
};

}  // namespace game
