#pragma once

#include "game/optics/AbstractSegmOpt.h"

namespace game {

// A straight absorber. It destroys every crossing photon, or, when one-way,
// only those crossing in the direction of anglePI (from the back side to the
// front side); the others pass untouched.
class SegmentBlackBody : public AbstractSegmOpt {
public:
    SegmentBlackBody(double x, double y, double radius, double angle, bool oneway = false);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "SegmentBlackBody"; }

    // Adds "oneway" (1 / 0).
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    bool oneway = false;
};

}  // namespace game
