#pragma once

#include "game/GameServices.h"
#include "game/Space.h"
#include "game/optics/AbstractOpt.h"

#include <cstdint>

namespace test_support {

// A test element that creates `count` photons at (fromX, fromY) in its
// update, as an emitter would, but without random draws: a fixed feed for
// receivers and for the world's bookkeeping.
class PhotonFeeder : public game::AbstractOpt {
public:
    PhotonFeeder(double fromX, double fromY, int count, double angle = 0, double speed = 0,
                 std::uint32_t color = game::Space::RED)
        : AbstractOpt(fromX, fromY, 0), count(count), angle(angle), speed(speed), color(color) {}

    void update() override {
        for (int i = 0; i < count; ++i) {
            game::Photon& p = game::Space::INSTANCE->createPhoton(x(), y(), angle, speed, color);
            game::GameServices::addPhotonSprite(p);
        }
    }
    [[nodiscard]] std::string toString() const override { return "PhotonFeeder"; }

    int count;
    double angle;
    double speed;
    std::uint32_t color;
};

}  // namespace test_support
