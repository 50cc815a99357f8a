#pragma once

#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/WithProperties.h"

namespace game {

// A plane mirror. Its front face (the side anglePI points to) always
// reflects; the back face reflects, absorbs or lets photons through, as
// backState says. A reflected photon is moved one step along its new course
// and its previous position is set to the new one, so no element later in the
// same step sees it cross.
class Mirror : public WithProperties<Mirror, AbstractSegmOpt> {
public:
    static constexpr int BACK_MIRROR = 1;
    static constexpr int BACK_BLACK = 2;
    static constexpr int BACK_TRANSPARENT = 3;  // any value but 1 and 2 behaves like this

    Mirror(double x, double y, double radius, double angle, int backState = BACK_MIRROR);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Mirror"; }

    // Adds "backState" (truncated to an integer).
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Mirror>& propertyTable();

    int backState = BACK_MIRROR;
};

}  // namespace game
