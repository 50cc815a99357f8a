#include "game/Photon.h"

#include "game/Cluster.h"
#include "game/Space.h"
#include "game/toInt32.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2 * std::numbers::pi;
// Angles the game produces stay within a few turns of [-pi, pi]; beyond this
// the wrapping loops would take thousands of turns (or never end, once
// subtracting 2 pi leaves the value unchanged), so such values are reduced
// in one go first.
constexpr double LARGE_ANGLE = 1.0e4;

double wrapAngle(double value) {
    // A non-finite angle has no direction: the velocity becomes NaN and the
    // world removes the photon at its next move.
    if (!std::isfinite(value)) return Photon::NaN;
    if (value > LARGE_ANGLE || value < -LARGE_ANGLE) value = std::remainder(value, TWO_PI);
    while (value > PI) value -= TWO_PI;
    while (value < -PI) value += TWO_PI;
    return value;
}

}  // namespace

void Photon::init(double x0, double y0, double a0, double s0, std::uint32_t c0) {
    Space& space = *Space::INSTANCE;
    const std::uint32_t place = slot;
    *this = Photon();
    slot = place;
    x = x0;
    y = y0;
    cx = toInt32(x0) >> space.clusterBitSize;
    cy = toInt32(y0) >> space.clusterBitSize;
    oldcx = cx;
    oldcy = cy;
    c = c0;
    _s = s0;
    setA(a0);
    oldx = x - vx;
    oldy = y - vy;
    // Born alive only strictly inside the world. Written so that a position
    // that is not a number counts as outside.
    const bool inside = x0 > 0 && x0 < space.w && y0 > 0 && y0 < space.h;
    if (!inside) {
        destroy();
        return;
    }
    cluster = &space.cluster(cx, cy);
    cluster->addPhoton(*this);
}

std::uint32_t Photon::index() const { return Space::INSTANCE->photons().indexOf(*this); }

void Photon::update() { Space::INSTANCE->movePhoton(*this); }

void Photon::destroy() { Space::INSTANCE->removePhoton(*this); }

void Photon::setA(double value) {
    _a = wrapAngle(value);
    vx = std::cos(_a) * _s;
    vy = std::sin(_a) * _s;
}

void Photon::setS(double value) {
    _s = value;
    setA(std::atan2(vy, vx));
}

void Photon::applyMagnetForce(double fx, double fy) {
    vx += fx;
    vy += fy;
    _a = std::atan2(vy, vx);
    _s = std::sqrt(vx * vx + vy * vy);
}

void Photon::skipAhead(int steps) {
    x += steps * vx;
    y += steps * vy;
    oldx = x;
    oldy = y;
}

}  // namespace game
