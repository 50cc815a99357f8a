#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"
#include "platform/geom/Point.h"

namespace game {

// Sends every crossing photon out perpendicular to itself, on the side the
// photon was heading to, at its own speed, and moves it one step. A
// concentrator first puts the photon on a random point (a table draw) of the
// exit width centred on its centre: concentrationWidthPerc of the segment's
// full length 2 * radius, a collimating funnel.
class Director : public WithProperties<Director, AbstractSegmOpt> {
public:
    Director(double x, double y, double radius, double angle, double concentration = 0, bool isConcentrator = false);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Director"; }

    // Keeps the exit width at the same share of the new length.
    void setRadius(double value) override;
    // Turns the exit width with the segment.
    void setAngle(double value) override;

    [[nodiscard]] double concentrationWidthPerc() const { return _concentrationWidthPerc; }
    // Clamped to [0, 1]; sets the width from the current radius.
    void setConcentrationWidthPerc(double value);
    [[nodiscard]] double concentrationWidth() const { return _concentrationWidth; }
    // Pixels (not clamped); the share follows, clamped to [0, 1].
    void setConcentrationWidth(double value);

    // Adds "isConcentrator" (1 / 0), "concentrationWidthPerc" and "concentrationWidth".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Director>& propertyTable();

    bool isConcentrator = false;
    // The exit width as a vector along the segment: (cos, sin)(angle) * concentrationWidth.
    platform::Point concentratorDimensions;

private:
    void updateDimensions();

    double _concentrationWidthPerc = NaN;
    double _concentrationWidth = NaN;
};

}  // namespace game
