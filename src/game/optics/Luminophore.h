#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

#include <cmath>
#include <cstdint>

namespace game {

// Gives every crossing photon its colour. With a diffuse above 0 it also
// scatters the photon by up to +/- diffuse * pi radians (a table draw) and
// moves it two steps along its new course.
class Luminophore : public WithProperties<Luminophore, AbstractSegmOpt> {
public:
    Luminophore(double x, double y, double radius, double angle, std::uint32_t color, double diffuse = 0);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Luminophore"; }

    [[nodiscard]] double diffuse() const { return _diffuse; }
    // Also diffuseRads.
    void setDiffuse(double value);

    // Adds "color" (truncated to unsigned) and "diffuse".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Luminophore>& propertyTable();

    std::uint32_t color = 0;  // 0xRRGGBB
    double diffuseRads = 0;   // diffuse * 2 pi: the full width of the scatter, radians

protected:
    // Scatters at all: a diffuse that is neither 0 nor not-a-number.
    [[nodiscard]] bool scatters() const { return _diffuse != 0 && !std::isnan(_diffuse); }

private:
    double _diffuse = 0;  // fraction of a full turn
};

}  // namespace game
