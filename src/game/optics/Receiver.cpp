/*
 * Measures the light falling on a disc and turns it into a smoothed level, value, that drives the
 * ready and broken states. Each update recounts the photons of the receiver's clusters under one
 * of four rules, then either breaks the receiver or moves value towards the ratio of the count to
 * targetPhotonsPerFrame. Sounds mark the state changes. Recovery from a break happens in the timer
 * handler, which relies on update continuing to lower value in the meantime.
 */
#include "game/optics/Receiver.h"

#include "game/Cluster.h"
#include "game/GameServices.h"
#include "game/Photon.h"
#include "game/Space.h"
#include "engine/animation/PropertyTable.h"
#include "game/toInt32.h"
#include "platform/NativeEvent.h"

#include <cmath>

namespace game {

namespace {

constexpr int SOUND_INTERVAL = 250;  // milliseconds between two requests of one sound

// Max and min in which not-a-number wins (std::max and std::min answer by
// argument order), so a not-a-number smoothing stays not-a-number.
double maxOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? AbstractOpt::NaN : (a > b ? a : b); }
double minOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? AbstractOpt::NaN : (a < b ? a : b); }

const engine::PropertyTable<Receiver> kProperties = {
    {"color", [](const Receiver& r) { return static_cast<double>(r.color); },
     [](Receiver& r, double v) { r.color = toUint32(v); }},
    {"transparent", [](const Receiver& r) { return r.transparent ? 1.0 : 0.0; },
     [](Receiver& r, double v) { r.transparent = v != 0 && !std::isnan(v); }},
};

}  // namespace

Receiver::Receiver(double x, double y, double radius, std::uint32_t color, double targetPhotonsPerFrame,
                   bool transparent, bool breakable, bool speedSensitive)
    : WithProperties(x, y, radius),
      color(color),
      transparent(transparent),
      speedSensitive(speedSensitive),
      targetPhotonsPerFrame(targetPhotonsPerFrame),
      breakable(breakable) {
    updateBounds();
    updateClusters();
    // The listener captures this, so the receiver must stay at the same address for as long as the
    // timer can call it.
    brokenTimerListener =
        brokenTimer.addEventListener(platform::NativeEvent::TIMER, [this](platform::NativeEvent& e) { onBrokenTimer(e); });
}

// A WHITE receiver accepts every colour, but a white photon does not match a receiver of another
// colour.
bool Receiver::matches(const Photon& p) const { return p.c == color || color == Space::WHITE; }

void Receiver::processPhotonNonTransparentNonSpeedS(Photon& p) {
    if (!inBox(p) || !inCircle(p)) return;
    if (matches(p)) photonsPerFrame += 1;
    // Photons of the wrong colour are absorbed too; they are just not counted.
    p.destroy();
}

void Receiver::processPhotonNonTransparent(Photon& p) {
    if (!inBox(p) || !inCircle(p)) return;
    if (matches(p)) photonsPerFrame += p.s();
    p.destroy();
}

void Receiver::processPhotonTransparentNonSpeedS(Photon& p) {
    if (!inBox(p) || !matches(p) || !inCircle(p)) return;
    photonsPerFrame += Space::INSTANCE->screenSizeCorrectionFactor;
}

void Receiver::processPhotonTransparent(Photon& p) {
    if (!inBox(p) || !matches(p) || !inCircle(p)) return;
    const double counted = p.s() * Space::INSTANCE->screenSizeCorrectionFactor;
    // The scaled speed is squared here, unlike in the absorbing rule: speed 2 with a correction
    // factor of 1 counts as 4.
    photonsPerFrame += counted * counted;
}

// The rule is a template argument, so update picks it once per step instead of testing the flags
// for each photon.
template <void (Receiver::*Rule)(Photon&)>
void Receiver::countPhotons() {
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        Cluster& cluster = *clusters[i];
        for (std::size_t k = 0; k < cluster.photons.size(); ++k) (this->*Rule)(*cluster.photons[k]);
    }
}

void Receiver::update() {
    photonsPerFrame = 0;
    if (speedSensitive) {
        if (transparent) countPhotons<&Receiver::processPhotonTransparent>();
        else countPhotons<&Receiver::processPhotonNonTransparent>();
    } else {
        if (transparent) countPhotons<&Receiver::processPhotonTransparentNonSpeedS>();
        else countPhotons<&Receiver::processPhotonNonTransparentNonSpeedS>();
    }

    const bool wasReady = ready;
    // This tests the value left by the previous step; on the step that breaks the receiver, value
    // is not updated.
    if (value > OVERLOAD_THRESH && breakable && !broken) {
        broken = true;
        ready = false;
        GameServices::playSound("crash", SOUND_INTERVAL, false);
        brokenTimer.reset();
        brokenTimer.start();
    } else {
        // Equals (34 + value) / 1035, so a higher value reacts faster: about 0.033 at 0 and 0.129
        // at 100, with the upper clamp taking over just above 980.
        smoothing = (1000 - value + 1) / -1035 + 1;
        smoothing = maxOf(0.03, smoothing);
        smoothing = minOf(0.98, smoothing);
        // This also runs while the receiver is broken, which lets value sink below RECOVERY_THRESH
        // once the light fades.
        value += (photonsPerFrame / targetPhotonsPerFrame - value) * smoothing;
        ready = value > READY_THRESH;
    }

    // Skipped while broken, so the crash sound is not joined by a powerdown.
    if (ready != wasReady && !broken) GameServices::playSound(ready ? "powerup" : "powerdown", SOUND_INTERVAL, false);
}

void Receiver::onBrokenTimer(platform::NativeEvent&) {
    if (!broken) {
        // The timer has nothing left to wait for. While the receiver is broken and value is still
        // too high, neither branch runs and the timer is left going.
        brokenTimer.stop();
    } else if (value < RECOVERY_THRESH) {
        broken = false;
        // The receiver restarts from nothing and has to build its level up again; ready is worked
        // out at the next update.
        value = 0;
        GameServices::playSound("powerup", SOUND_INTERVAL, false);
        brokenTimer.stop();
    }
}

void Receiver::dispose() { brokenTimer.reset(); }

const engine::PropertyTable<Receiver>& Receiver::propertyTable() { return kProperties; }

}  // namespace game
