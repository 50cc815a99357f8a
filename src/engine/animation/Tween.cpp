/*
 * Drives numeric properties of a target along a transition curve as time is fed in. advanceTime
 * splits a long step at cycle ends and hands each piece to step, which moves the clock, writes the
 * properties, and fires callbacks and the removal event. The property names, start values and end
 * values sit in three parallel lists that share an index. Finished tweens can be parked in a
 * static pool, stripped of their references, and are reset when taken out again.
 */
#include "engine/animation/Tween.h"

#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

constexpr double MIN_TIME = 0.0001;  // seconds; the shortest cycle

}  // namespace

std::vector<std::shared_ptr<Tween>> Tween::sTweenPool;

Tween::Tween(std::shared_ptr<IPropertyTarget> target, double time, std::string_view transition) {
    reset(std::move(target), time, transition);
}

Tween::Tween(std::shared_ptr<IPropertyTarget> target, double time, TransitionFunc transition) {
    reset(std::move(target), time, std::move(transition));
}

void Tween::resetState(std::shared_ptr<IPropertyTarget> target, double time) {
    mTarget = std::move(target);
    mCurrentTime = 0.0;
    // The lower limit keeps the division by mTotalTime in step valid even for a time of 0.
    mTotalTime = std::max(MIN_TIME, time);
    mProgress = 0.0;
    mDelay = 0.0;
    mRepeatDelay = 0.0;
    mOnStart = nullptr;
    mOnUpdate = nullptr;
    mOnRepeat = nullptr;
    mOnComplete = nullptr;
    mOnStartArgs = nullptr;
    mOnUpdateArgs = nullptr;
    mOnRepeatArgs = nullptr;
    mOnCompleteArgs = nullptr;
    mRoundToInt = false;
    mRepeatCount = 1;
    mReverse = false;
    // -1 means not started; step raises it to 0 when it fires onStart.
    mCurrentCycle = -1;
}

void Tween::clearProperties() {
    mProperties.clear();
    mStartValues.clear();
    mEndValues.clear();
}

Tween& Tween::reset(std::shared_ptr<IPropertyTarget> target, double time, std::string_view transition) {
    resetState(std::move(target), time);
    setTransition(transition);
    clearProperties();
    return *this;
}

Tween& Tween::reset(std::shared_ptr<IPropertyTarget> target, double time, TransitionFunc transition) {
    resetState(std::move(target), time);
    if (!transition) throw ArgumentError("Transition must be either a string or a function");
    setTransitionFunc(std::move(transition));
    clearProperties();
    return *this;
}

void Tween::animate(std::string_view property, double endValue) {
    if (!mTarget) return;
    mProperties.emplace_back(property);
    // NaN marks a start value still to be read; step fetches it at the first write, so changes
    // made to the target during the delay count.
    mStartValues.push_back(std::numeric_limits<double>::quiet_NaN());
    mEndValues.push_back(endValue);
}

void Tween::scaleTo(double factor) {
    animate("scaleX", factor);
    animate("scaleY", factor);
}

void Tween::moveTo(double x, double y) {
    animate("x", x);
    animate("y", y);
}

void Tween::fadeTo(double alpha) {
    animate("alpha", alpha);
}

void Tween::advanceTime(double time) {
    // A long step that spans several cycle ends runs them one after the
    // other here rather than by recursion, so the stack stays flat however
    // long the pause between two frames was.
    if (time == 0.0) return;
    for (;;) {
        const double carryOverTime = step(time);
        // Zero means that no time is left over, so the frame is done.
        if (carryOverTime == 0.0 || std::isnan(carryOverTime)) return;
        time = carryOverTime;
    }
}

// With a total of 1, a repeat pause of 0.5, a further cycle due and the clock at 0.8, a step of
// 1.0 uses 0.2 and returns 0.8. The clock is then at -0.5, and the next pass takes it to 0.3.
double Tween::step(double time) {
    // The exact comparison works because the clock is clamped to mTotalTime below. It also
    // swallows time left over after the last cycle.
    if (mRepeatCount == 1 && mCurrentTime == mTotalTime) return 0.0;

    const double previousTime = mCurrentTime;
    const double restTime = mTotalTime - mCurrentTime;
    const double carryOverTime = time > restTime ? time - restTime : 0.0;

    mCurrentTime += time;
    if (mCurrentTime <= 0.0) return 0.0;  // the delay or a repeat pause is still running
    if (mCurrentTime > mTotalTime) mCurrentTime = mTotalTime;

    if (mCurrentCycle < 0 && previousTime <= 0.0 && mCurrentTime > 0.0) {
        ++mCurrentCycle;
        if (mOnStart) {
            const Callback onStart = mOnStart;  // copies: the callback may replace them
            const SharedArgs startArgs = mOnStartArgs;
            onStart(args(startArgs));
        }
    }

    const double ratio = mCurrentTime / mTotalTime;
    // Cycles count from 0, so the second one is the first to run backwards. The ratio is flipped
    // before the curve is applied, which retraces the same curve.
    const bool reversed = mReverse && mCurrentCycle % 2 == 1;
    mProgress = reversed ? mTransitionFunc(1.0 - ratio) : mTransitionFunc(ratio);

    const std::size_t numProperties = mProperties.size();
    // The target is tested on each pass, so the writes stop if it is dropped meanwhile.
    for (std::size_t i = 0; i < numProperties && mTarget; ++i) {
        const std::string& property = mProperties[i];
        if (std::isnan(mStartValues[i])) mStartValues[i] = mTarget->getProperty(property).value_or(0.0);

        const double startValue = mStartValues[i];
        const double endValue = mEndValues[i];
        double currentValue = startValue + mProgress * (endValue - startValue);
        // Half goes up: 2.5 becomes 3 and -2.5 becomes -2.
        if (mRoundToInt) currentValue = std::floor(currentValue + 0.5);
        if (!mTarget->setProperty(property, currentValue)) throw ArgumentError("Invalid property: " + property);
    }

    if (mOnUpdate) {
        const Callback onUpdate = mOnUpdate;
        const SharedArgs updateArgs = mOnUpdateArgs;
        onUpdate(args(updateArgs));
    }

    if (previousTime < mTotalTime && mCurrentTime >= mTotalTime) {
        if (mRepeatCount == 0 || mRepeatCount > 1) {
            mCurrentTime = -mRepeatDelay;
            ++mCurrentCycle;
            // A count of 0 is left alone and so repeats forever; 3 runs down to 1, whose end takes
            // the completion branch.
            if (mRepeatCount > 1) --mRepeatCount;
            if (mOnRepeat) {
                const Callback onRepeat = mOnRepeat;
                const SharedArgs repeatArgs = mOnRepeatArgs;
                onRepeat(args(repeatArgs));
            }
        } else {
            // Saved first: the juggler drops the tween on this event, and a
            // pooled tween is cleared on its way back to the pool; the
            // callback may then reset this tween and add it to a juggler again.
            const Callback onComplete = mOnComplete;
            const SharedArgs completeArgs = mOnCompleteArgs;
            dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
            if (onComplete) onComplete(args(completeArgs));
        }
    }

    // If onComplete has reset this tween, the time left over runs into the new animation.
    return carryOverTime;
}

double Tween::getEndValue(std::string_view property) const {
    for (std::size_t i = 0; i < mProperties.size(); ++i)
        if (mProperties[i] == property) return mEndValues[i];
    throw ArgumentError("The property '" + std::string(property) + "' is not animated");
}

void Tween::setTransition(std::string_view name) {
    mTransitionName.assign(name);
    mTransitionFunc = Transitions::getTransition(name);
    if (!mTransitionFunc) throw ArgumentError("Invalid transiton: " + std::string(name));
}

void Tween::setTransitionFunc(TransitionFunc func) {
    mTransitionName = "custom";
    mTransitionFunc = std::move(func);
}

void Tween::setDelay(double value) {
    // Time already waited is kept: 0.5 seconds into a delay of 2 the clock is at -1.5, and a new
    // delay of 3 makes it -2.5.
    mCurrentTime = mCurrentTime + mDelay - value;
    mDelay = value;
}

const CallbackArgs& Tween::args(const SharedArgs& stored) {
    // A shared empty list gives the returned reference something lasting to point to.
    static const CallbackArgs none;
    return stored ? *stored : none;
}

Tween::SharedArgs Tween::makeArgs(CallbackArgs value) {
    return std::make_shared<const CallbackArgs>(std::move(value));
}

std::shared_ptr<Tween> Tween::fromPool(std::shared_ptr<IPropertyTarget> target, double time,
                                       std::string_view transition) {
    if (sTweenPool.empty()) return std::make_shared<Tween>(std::move(target), time, transition);
    std::shared_ptr<Tween> tween = std::move(sTweenPool.back());
    sTweenPool.pop_back();
    // A chained tween from the tween's previous use must not start again.
    tween->mNextTween = nullptr;
    tween->reset(std::move(target), time, transition);
    return tween;
}

// Dropping the target and callbacks keeps a spare tween from holding on to outside objects. The
// property lists stay until reset clears them on the next use.
void Tween::toPool(const std::shared_ptr<Tween>& tween) {
    if (!tween) return;
    Tween& t = *tween;
    t.mOnStart = nullptr;
    t.mOnUpdate = nullptr;
    t.mOnRepeat = nullptr;
    t.mOnComplete = nullptr;
    t.mOnStartArgs = nullptr;
    t.mOnUpdateArgs = nullptr;
    t.mOnRepeatArgs = nullptr;
    t.mOnCompleteArgs = nullptr;
    t.mTarget = nullptr;
    t.mTransitionFunc = nullptr;
    t.removeEventListeners();
    sTweenPool.push_back(tween);
}

}  // namespace engine
