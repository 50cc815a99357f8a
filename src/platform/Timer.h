#pragma once

#include "platform/NativeEventDispatcher.h"

#include <memory>

namespace platform {

// A timer object: every `delay` ms while running it increments currentCount and
// dispatches "timer"; when a repeat count is set (> 0) and reached, it stops and
// dispatches "timerComplete". Ticks come from the TimerQueue, on the main
// thread between frames. A listener may stop, reset, restart or destroy the
// timer from inside its tick.
class Timer : public NativeEventDispatcher {
public:
    // delay in ms (finite, >= 0); repeatCount 0 means forever.
    explicit Timer(double delay, int repeatCount = 0);
    ~Timer() override;

    // Starts counting a full delay from now; nothing when already running.
    void start();
    // Stops; currentCount stays.
    void stop();
    // Stops and sets currentCount back to 0.
    void reset();

    [[nodiscard]] bool running() const { return mRunning; }
    [[nodiscard]] int currentCount() const { return mCurrentCount; }
    [[nodiscard]] double delay() const { return mDelay; }
    // A running timer starts its current period over with the new delay.
    void setDelay(double delay);
    [[nodiscard]] int repeatCount() const { return mRepeatCount; }
    // A running timer that has already reached a new, lower count stops.
    void setRepeatCount(int repeatCount);

private:
    void onTick();

    double mDelay;
    int mRepeatCount;
    int mCurrentCount = 0;
    bool mRunning = false;
    unsigned mQueueId = 0;  // TimerQueue id while running, else 0
    std::shared_ptr<bool> mAlive;
};

}  // namespace platform
