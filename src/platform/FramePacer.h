#pragma once

#include <chrono>

namespace platform {

// Decides how long the real-time frame loop waits so that frames start at a
// steady 60 per second whatever the display does. Deadlines advance by exactly
// one period; when the loop falls more than MAX_LAG_FRAMES behind (a stall, a
// debugger break) it starts over from now instead of rushing to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;

    static constexpr Duration PERIOD{1'000'000'000 / 60};
    static constexpr int MAX_LAG_FRAMES = 4;

    // The first frame is due at `start`.
    explicit FramePacer(Clock::time_point start);

    // How long to wait at `now` before the next frame may start (zero when it
    // is due), and books that frame.
    Duration nextWait(Clock::time_point now);

    // Waits for the next frame in real time (sleeps, then yields for the last
    // stretch).
    void waitForNextFrame();

private:
    Clock::time_point mNextDeadline;
    long long mRemainderNs = 0;  // sub-nanosecond remainder of 1/60 s, in 1/60 ns
};

}  // namespace platform
