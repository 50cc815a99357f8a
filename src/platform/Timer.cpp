/*
 * Dispatches TIMER events from a repeating TimerQueue entry, which exists only while the timer
 * runs. mCurrentCount survives stop() and is cleared by reset().
 */
#include "platform/Timer.h"

#include "platform/NativeEvent.h"
#include "platform/TimerQueue.h"

#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

double checkedDelay(double delay) {
    if (!std::isfinite(delay) || delay < 0.0) {
        throw std::invalid_argument("Timer delay must be a finite number of milliseconds >= 0");
    }
    return delay;
}

}  // namespace

Timer::Timer(double delay, int repeatCount)
    : mDelay(checkedDelay(delay)),
      mRepeatCount(repeatCount < 0 ? 0 : repeatCount),
      mAlive(std::make_shared<bool>(true)) {}

Timer::~Timer() {
    *mAlive = false;
    // The queued callback holds a bare this, so it must be cancelled here.
    if (mQueueId != 0) TimerQueue::cancel(mQueueId);
}

void Timer::start() {
    if (mRunning) return;
    mRunning = true;
    mQueueId = TimerQueue::schedule([this] { onTick(); }, mDelay, true);
}

void Timer::stop() {
    if (!mRunning) return;
    mRunning = false;
    TimerQueue::cancel(mQueueId);
    mQueueId = 0;
}

void Timer::reset() {
    stop();
    mCurrentCount = 0;
}

void Timer::setDelay(double delay) {
    mDelay = checkedDelay(delay);
    if (mRunning) {
        // Queues the timer anew with the new delay; the count is kept.
        stop();
        start();
    }
}

void Timer::setRepeatCount(int repeatCount) {
    mRepeatCount = repeatCount < 0 ? 0 : repeatCount;
    // Ends the run without a TIMER_COMPLETE event.
    if (mRunning && mRepeatCount > 0 && mCurrentCount >= mRepeatCount) stop();
}

void Timer::onTick() {
    // This copy outlives the timer, so the flag can be read after a listener destroys it.
    const std::shared_ptr<bool> alive = mAlive;
    ++mCurrentCount;
    NativeEvent tick(NativeEvent::TIMER);
    dispatchEvent(tick);
    // A listener may have stopped, restarted or destroyed the timer.
    if (!*alive || !mRunning) return;
    if (mRepeatCount > 0 && mCurrentCount >= mRepeatCount) {
        // Stopped first, so a TIMER_COMPLETE listener can call start() again.
        stop();
        NativeEvent complete(NativeEvent::TIMER_COMPLETE);
        dispatchEvent(complete);
    }
}

}  // namespace platform
