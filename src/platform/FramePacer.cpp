#include "platform/FramePacer.h"

#include <thread>

namespace platform {

FramePacer::FramePacer(Clock::time_point start) : mNextDeadline(start) {}

FramePacer::Duration FramePacer::nextWait(Clock::time_point now) {
    if (now - mNextDeadline > PERIOD * MAX_LAG_FRAMES) {
        mNextDeadline = now;
        mRemainderNs = 0;
    }
    const Duration wait = now < mNextDeadline ? Duration(mNextDeadline - now) : Duration::zero();
    // 1/60 s is 16666666.67 ns: carry the remainder so 60 frames take exactly
    // one second.
    mNextDeadline += PERIOD;
    mRemainderNs += 1'000'000'000 % 60;
    if (mRemainderNs >= 60) {
        mNextDeadline += Duration(1);
        mRemainderNs -= 60;
    }
    return wait;
}

void FramePacer::waitForNextFrame() {
    const Clock::time_point now = Clock::now();
    const Clock::time_point due = now + nextWait(now);
    // Sleep for all but the last millisecond (sleep overshoot), then yield.
    constexpr auto SLACK = std::chrono::milliseconds(1);
    if (const auto left = due - Clock::now(); left > SLACK) std::this_thread::sleep_for(left - SLACK);
    while (Clock::now() < due) std::this_thread::yield();
}

}  // namespace platform
