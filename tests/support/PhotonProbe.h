#pragma once

#include "game/Photon.h"
#include "game/optics/AbstractOpt.h"

#include <cstdint>
#include <vector>

namespace test_support {

// A test element that remembers the colour field of every photon handed to
// its processPhoton (tests use the colour as a photon's name) and, when
// `absorb` is set, destroys it.
class PhotonProbe : public game::AbstractOpt {
public:
    PhotonProbe(double x, double y, double radius, bool absorb = false) : AbstractOpt(x, y, radius), absorb(absorb) {}

    void processPhoton(game::Photon& p) override {
        seen.push_back(p.c);
        if (absorb) p.destroy();
    }
    [[nodiscard]] std::string toString() const override { return "PhotonProbe"; }

    bool absorb;
    std::vector<std::uint32_t> seen;
};

}  // namespace test_support
