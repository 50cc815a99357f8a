#pragma once

#include "game/GameServices.h"
#include "game/Photon.h"
#include "game/Space.h"

#include <cmath>
#include <cstdint>

namespace test_support {

// A photon whose last move ran exactly from (fromX, fromY) to (toX, toY):
// built at the end point with the move's direction and length as its angle
// and speed, then given the start as its previous position. Element tests
// hand it straight to processPhoton. The reference lasts until the world's
// next flush.
inline game::Photon& shootPhoton(double fromX, double fromY, double toX, double toY,
                                 std::uint32_t color = game::Space::RED) {
    const double dx = toX - fromX;
    const double dy = toY - fromY;
    game::Photon& p =
        game::Space::INSTANCE->createPhoton(toX, toY, std::atan2(dy, dx), std::sqrt(dx * dx + dy * dy), color);
    game::GameServices::addPhotonSprite(p);
    p.oldx = fromX;
    p.oldy = fromY;
    return p;
}

}  // namespace test_support
