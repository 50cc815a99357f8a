#pragma once

#include "game/Photon.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/WithProperties.h"
#include "platform/NativeListener.h"
#include "platform/Timer.h"

#include <cstdint>

namespace platform {
class NativeEvent;
}

namespace game {

// The goal of a level: a disc that counts the photons of its colour inside it
// each step, smooths the count into `value` (1 = the target rate) and is
// ready while value > READY_THRESH. A breakable receiver whose value exceeds
// OVERLOAD_THRESH breaks; a 500 ms timer then checks until value has fallen
// below RECOVERY_THRESH. Sounds: "powerup", "powerdown", "crash".
class Receiver : public WithProperties<Receiver, AbstractOpt> {
public:
    static constexpr double RECOVERY_THRESH = 1.5;
    static constexpr double OVERLOAD_THRESH = 2.0;
    static constexpr double READY_THRESH = 0.95;
    static constexpr double BROKEN_TIMER_DELAY = 500;  // milliseconds

    Receiver(double x, double y, double radius, std::uint32_t color, double targetPhotonsPerFrame = 1,
             bool transparent = false, bool breakable = false, bool speedSensitive = false);

    // Count, smooth, break, and ask for the readiness sounds.
    void update() override;

    // The four counting rules; update() picks one by the two flags.
    void processPhotonNonTransparentNonSpeedS(Photon& p);
    void processPhotonNonTransparent(Photon& p);
    void processPhotonTransparentNonSpeedS(Photon& p);
    void processPhotonTransparent(Photon& p);

    [[nodiscard]] std::string toString() const override { return "Receiver"; }
    // Stops the recovery timer: a receiver dropped with its level neither
    // recovers nor asks for a sound afterwards.
    void dispose() override;

    // Adds "color" (truncated to unsigned) and "transparent" (1 / 0).
    // (Its table; the base's names come after it, see WithProperties.)
    [[nodiscard]] static const engine::PropertyTable<Receiver>& propertyTable();

    [[nodiscard]] bool recoveryTimerRunning() const { return brokenTimer.running(); }

    std::uint32_t color = 0;           // accepted colour; Space::WHITE accepts all
    bool transparent = false;          // photons pass and count every step they are inside
    bool speedSensitive = false;       // photons count by speed
    double targetPhotonsPerFrame = 1;  // the rate that makes value 1
    double photonsPerFrame = 0;        // this step's count
    double smoothing = 0.03;           // this step's smoothing factor
    double value = 0;                  // smoothed photonsPerFrame / targetPhotonsPerFrame
    bool breakable = false;
    bool broken = false;
    bool ready = false;

private:
    void onBrokenTimer(platform::NativeEvent& event);
    template <void (Receiver::*Rule)(Photon&)>
    void countPhotons();
    [[nodiscard]] bool inBox(const Photon& p) const {
        return left < p.x && p.x < right && top < p.y && p.y < bottom;
    }
    [[nodiscard]] bool inCircle(const Photon& p) const {
        const double dx = x() - p.x;
        const double dy = y() - p.y;
        return dx * dx + dy * dy < radius2;
    }
    [[nodiscard]] bool matches(const Photon& p) const;

    platform::Timer brokenTimer{BROKEN_TIMER_DELAY};
    platform::NativeListenerPtr brokenTimerListener;
};

}  // namespace game
