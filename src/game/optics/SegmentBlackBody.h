#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// A straight absorber. It destroys every crossing photon, or, when one-way,
// only those crossing in the direction of anglePI (from the back side to the
// front side); the others pass untouched.
class SegmentBlackBody : public WithProperties<SegmentBlackBody, AbstractSegmOpt> {
public:
    SegmentBlackBody(double x, double y, double radius, double angle, bool oneway = false);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "SegmentBlackBody"; }

    // Adds "oneway" (1 / 0).
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<SegmentBlackBody>& propertyTable();

    bool oneway = false;
};

}  // namespace game
