#pragma once

#include "game/optics/AbstractOpt.h"

namespace game {

// A round absorber: destroys every photon whose position is strictly inside
// its disc (box and circle tests both strict), checked every step. Only the
// end of each move is tested, so a photon faster than the disc's chord can
// jump over it.
class RoundBlackBody : public AbstractOpt {
public:
    RoundBlackBody(double x, double y, double radius);

    void processPhoton(Photon& p) override;
    [[nodiscard]] std::string toString() const override { return "RoundBlackBody"; }
};

}  // namespace game
