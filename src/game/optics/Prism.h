#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// Splits light by colour. A crossing photon (either direction) turns: red by
// -spread to 0, blue by 0 to +spread, green by up to +/-0.95 spread, with
// q = u^separation for a fresh uniform u shaping where in its range each turn
// falls (a large separation makes q almost always 0: red and blue turn by
// exactly -/+spread and green goes straight). A white photon becomes three:
// new red and blue photons one step ahead of it, and itself, turned green.
class Prism : public WithProperties<Prism, AbstractSegmOpt> {
public:
    // The largest separation the game offers; a separation equal to it is
    // stored as 65535, which makes the turns all but fixed.
    static constexpr double PRISM_MAX_SEP = 10.0;
    static constexpr double SHARP_SEPARATION = 65535;

    Prism(double x, double y, double radius, double angle, double spread = 0.4, double separation = 10.0);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Prism"; }

    [[nodiscard]] double separation() const { return _separation; }
    // Keeps storedSeparation(value).
    void setSeparation(double value);
    // The separation a prism keeps when given `value`: SHARP_SEPARATION for
    // PRISM_MAX_SEP (the parameter handle's top step), else `value`.
    [[nodiscard]] static double storedSeparation(double value) {
        return value == PRISM_MAX_SEP ? SHARP_SEPARATION : value;
    }

    // Adds "spread" and "separation".
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Prism>& propertyTable();

    double spread = 0.4;  // the largest turn, radians

private:
    [[nodiscard]] double drawQ() const;
    void turnAndStep(Photon& p, double turn);
    // One step along the current course; the path starts afresh there.
    static void step(Photon& p);

    double _separation = 10.0;
};

}  // namespace game
