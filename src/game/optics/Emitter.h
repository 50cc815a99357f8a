#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

#include <cstdint>

namespace game {

// The light source: a segment that, while enabled, creates `flux` photons
// every step, each at a uniform point of the segment, heading within
// +/- spread * pi of anglePI, with the emitter's speed and colour. Photons
// pass through it untouched.
class Emitter : public WithProperties<Emitter, AbstractSegmOpt> {
public:
    Emitter(int x, int y, double radius, double angle, double spread, double speed, std::uint32_t color,
            std::uint32_t flux = 1);

    void update() override;
    [[nodiscard]] std::string toString() const override { return "Emitter"; }

    // Adds "color", "flux" (both truncated to unsigned), "spread", "speed"
    // and "enabled" (1 / 0).
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Emitter>& propertyTable();

    bool enabled = true;       // the world's extinguish() and ignite() switch it
    std::uint32_t color = 0;   // Space::RED, GREEN, BLUE or WHITE
    std::uint32_t flux = 0;    // photons per step
    double spread = NaN;       // half-width of the cone in units of pi radians (1: full circle)
    double speed = NaN;        // pixels per step
};

}  // namespace game
