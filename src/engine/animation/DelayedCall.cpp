#include "engine/animation/DelayedCall.h"

#include "engine/events/Event.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr double MIN_TIME = 0.0001;  // seconds; the shortest period

}  // namespace

DelayedCall::DelayedCall(Callback call, double delay, CallbackArgs args) {
    reset(std::move(call), delay, std::move(args));
}

DelayedCall& DelayedCall::reset(Callback call, double delay, CallbackArgs args) {
    mCurrentTime = 0.0;
    mTotalTime = std::max(delay, MIN_TIME);
    mCall = std::move(call);
    mArgs = std::make_shared<const CallbackArgs>(std::move(args));
    mRepeatCount = 1;
    return *this;
}

void DelayedCall::advanceTime(double time) {
    // One pass per period that ends within this step, in a loop rather than
    // by recursion, so a long pause between frames keeps the stack flat.
    for (;;) {
        const double previousTime = mCurrentTime;
        mCurrentTime = std::min(mCurrentTime + time, mTotalTime);  // a NaN time stays NaN and never fires
        if (!(previousTime < mTotalTime && mCurrentTime >= mTotalTime)) return;

        const Callback call = mCall;  // copies: the call may reset this object
        const std::shared_ptr<const CallbackArgs> args = mArgs;
        call(*args);

        if (mRepeatCount == 0 || mRepeatCount > 1) {
            if (mRepeatCount > 0) --mRepeatCount;
            mCurrentTime = 0.0;
            time = (previousTime + time) - mTotalTime;
        } else {
            dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
            return;
        }
    }
}

}  // namespace engine
