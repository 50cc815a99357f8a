/*
 * Spawns a batch of photons on each update: every photon gets a random direction and start point,
 * is created in Space, is nudged forward and then gets its sprite from GameServices. The settings
 * are plain fields read during the update, so a change made directly or by name through the
 * property table shows in the next batch. Space::INSTANCE must be set before an enabled emitter is
 * updated.
 */
#include "game/optics/Emitter.h"

#include "game/GameServices.h"
#include "game/Space.h"
#include "game/math.h"
#include "engine/animation/PropertyTable.h"
#include "game/toInt32.h"
#include "platform/Random.h"

#include <cmath>

namespace game {

namespace {

// The enabled setter tests for not-a-number separately because NaN != 0 is true and would
// otherwise switch the emitter on.
const engine::PropertyTable<Emitter> kProperties = {
    {"color", [](const Emitter& e) { return static_cast<double>(e.color); },
     [](Emitter& e, double v) { e.color = toUint32(v); }},
    {"flux", [](const Emitter& e) { return static_cast<double>(e.flux); },
     [](Emitter& e, double v) { e.flux = toUint32(v); }},
    {"spread", [](const Emitter& e) { return e.spread; }, [](Emitter& e, double v) { e.spread = v; }},
    {"speed", [](const Emitter& e) { return e.speed; }, [](Emitter& e, double v) { e.speed = v; }},
    {"enabled", [](const Emitter& e) { return e.enabled ? 1.0 : 0.0; },
     [](Emitter& e, double v) { e.enabled = v != 0 && !std::isnan(v); }},
};

}  // namespace

Emitter::Emitter(int x, int y, double radius, double angle, double spread, double speed, std::uint32_t color,
                 std::uint32_t flux)
    : WithProperties(x, y, radius, angle) {
    setAngle(angle);
    this->spread = spread;
    this->speed = speed;
    setRadius(radius);
    this->color = color;
    setX(x);
    setY(y);
    this->flux = flux;
}

void Emitter::update() {
    if (!enabled) return;
    Space& space = *Space::INSTANCE;
    const double r = radius();
    // With a zero or not-a-number radius all photons start at the centre, and the second uniform
    // draw is skipped.
    const bool alongSegment = r != 0 && !std::isnan(r);
    const double cosAngle = std::cos(angle());
    const double sinAngle = std::sin(angle());
    const double centreX = x();
    const double centreY = y();
    for (std::uint32_t i = 0; i < flux; ++i) {
        const double u1 = platform::Random::uniform();
        // With spread 0.25 and u1 = 0.75 the photon leaves at anglePI + 0.125 * pi.
        const double dir = anglePI + (u1 - 0.5) * spread * PI * 2;
        double startX = centreX;
        double startY = centreY;
        if (alongSegment) {
            const double u2 = platform::Random::uniform();
            const double k = (u2 - 0.5) * r;
            // k covers half the radius either way, hence the doubling: radius 50 and u2 = 0.75
            // give k = 12.5, a start 25 pixels from the centre.
            startX = centreX + k * 2 * cosAngle;
            startY = centreY + k * 2 * sinAngle;
        }
        Photon& photon = space.createPhoton(startX, startY, dir, speed, color);
        // Each new photon starts a different fraction of a step ahead, so the
        // photons of one step do not move in rows. Its previous position and
        // cluster follow at its next move.
        photon.x += math::pseudoRandom() * photon.vx;
        photon.y += math::pseudoRandom() * photon.vy;
        GameServices::addPhotonSprite(photon);
    }
}

const engine::PropertyTable<Emitter>& Emitter::propertyTable() { return kProperties; }

}  // namespace game
