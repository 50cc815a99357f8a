#pragma once

#include "game/optics/AbstractSegmOpt.h"

namespace game {

// A plane mirror. Its front face (the side anglePI points to) always
// reflects; the back face reflects, absorbs or lets photons through, as
// backState says. A reflected photon is moved one step along its new course
// and its previous position is set to the new one, so no element later in the
// same step sees it cross.
class Mirror : public AbstractSegmOpt {
public:
    static constexpr int BACK_MIRROR = 1;
    static constexpr int BACK_BLACK = 2;
    static constexpr int BACK_TRANSPARENT = 3;  // any value but 1 and 2 behaves like this

    Mirror(double x, double y, double radius, double angle, int backState = BACK_MIRROR);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "Mirror"; }

    // Adds "backState" (truncated to an integer).
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    int backState = BACK_MIRROR;
};

}  // namespace game
