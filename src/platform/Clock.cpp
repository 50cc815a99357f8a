#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
    ClockMode mode = ClockMode::Real;
    SteadyClock::time_point start = SteadyClock::now();
    std::int64_t virtualTicks = 0;
};

ClockState& state() {
    static ClockState instance;
    return instance;
}

}  // namespace

void Clock::reset(ClockMode mode) {
    ClockState& s = state();
    s.mode = mode;
    s.start = SteadyClock::now();
    s.virtualTicks = 0;
}

ClockMode Clock::mode() { return state().mode; }

void Clock::advanceFrame() {
    if (state().mode == ClockMode::Virtual) state().virtualTicks += TICKS_PER_FRAME;
}

void Clock::advanceMs(double milliseconds) {
    if (state().mode == ClockMode::Virtual) state().virtualTicks += ticksFromMs(milliseconds);
}

std::int64_t Clock::ticks() {
    const ClockState& s = state();
    if (s.mode == ClockMode::Virtual) return s.virtualTicks;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - s.start);
    return elapsed.count() * TICKS_PER_MS / 1'000'000;
}

double Clock::milliseconds() {
    return static_cast<double>(ticks()) / static_cast<double>(TICKS_PER_MS);
}

int Clock::getTimer() {
    // An int holds 24 days of milliseconds; the game never runs that long,
    // but saturate rather than wrap into negative times.
    const std::int64_t ms = ticks() / TICKS_PER_MS;
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(ms);
}

std::int64_t Clock::ticksFromMs(double milliseconds) {
    if (!(milliseconds > 0.0)) return 0;  // negative, zero or not a number
    const double ticks = std::round(milliseconds * static_cast<double>(TICKS_PER_MS));
    // Beyond this a delay means "never" for any practical purpose.
    constexpr double LIMIT = 4.0e18;
    return ticks >= LIMIT ? static_cast<std::int64_t>(LIMIT) : static_cast<std::int64_t>(ticks);
}

int getTimer() { return Clock::getTimer(); }

}  // namespace platform
