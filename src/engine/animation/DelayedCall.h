#pragma once

#include "engine/animation/Callback.h"
#include "engine/animation/IAnimatable.h"
#include "engine/events/EventDispatcher.h"

#include <memory>

namespace engine {

// Calls a function with stored arguments after a delay, once or repeatedly.
// After its last call it dispatches "removeFromJuggler", which makes the
// juggler holding it drop it.
class DelayedCall : public EventDispatcher, public IAnimatable {
public:
    // delay: seconds, at least 0.0001. No arguments by default.
    DelayedCall(Callback call, double delay, CallbackArgs args = {});

    // Waiting again from 0 with a repeat count of 1; a juggler that dropped
    // it must be given it again.
    DelayedCall& reset(Callback call, double delay, CallbackArgs args = {});

    // A step that spans several periods calls the function once per period,
    // in order, within this step.
    void advanceTime(double time) override;

    [[nodiscard]] bool isComplete() const { return mRepeatCount == 1 && mCurrentTime >= mTotalTime; }
    [[nodiscard]] double totalTime() const { return mTotalTime; }      // seconds
    [[nodiscard]] double currentTime() const { return mCurrentTime; }  // seconds
    // 0 repeats forever; n > 1 means n calls in all.
    [[nodiscard]] int repeatCount() const { return mRepeatCount; }
    void setRepeatCount(int value) { mRepeatCount = value; }

private:
    double mCurrentTime = 0.0;  // seconds in the current period
    double mTotalTime = 0.0;    // seconds of one period
    Callback mCall;
    std::shared_ptr<const CallbackArgs> mArgs;  // shared so a running call survives a reset
    int mRepeatCount = 1;
};

}  // namespace engine
