#pragma once

#include "game/optics/AbstractSegmOpt.h"

#include <cmath>
#include <cstdint>

namespace game {

// Gives every crossing photon its colour. With a diffuse above 0 it also
// scatters the photon by up to +/- diffuse * pi radians (a table draw) and
// moves it two steps along its new course.
class Luminophore : public AbstractSegmOpt {
public:
    Luminophore(double x, double y, double radius, double angle, std::uint32_t color, double diffuse = 0);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Luminophore"; }

    [[nodiscard]] double diffuse() const { return _diffuse; }
    // Also diffuseRads.
    void setDiffuse(double value);

    // Adds "color" (truncated to unsigned) and "diffuse".
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    std::uint32_t color = 0;  // 0xRRGGBB
    double diffuseRads = 0;   // diffuse * 2 pi: the full width of the scatter, radians

protected:
    // Scatters at all: a diffuse that is neither 0 nor not-a-number.
    [[nodiscard]] bool scatters() const { return _diffuse != 0 && !std::isnan(_diffuse); }

private:
    double _diffuse = 0;  // fraction of a full turn
};

}  // namespace game
