#pragma once

#include "engine/animation/Callback.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/IPropertyTarget.h"
#include "engine/animation/Transitions.h"
#include "engine/events/EventDispatcher.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Moves numeric properties of one target from their current values to end
// values over `time` seconds, shaped by a transition, with an optional start
// delay, repetitions with a pause between them, alternating direction,
// rounding, and callbacks at start, update, repetition and completion.
//
// The delay (and each repeat pause) is kept as a negative current time. Start
// values are read from the target at the first update after the delay. When
// the last cycle ends the tween dispatches "removeFromJuggler" (so its
// juggler drops it) and then calls onComplete. Time beyond the end of a cycle
// runs into the pause and the next cycle within the same step.
//
// The tween holds its target (a display object or any property-table
// object), so the target lives as long as the tween refers to it.
class Tween : public EventDispatcher, public IAnimatable {
public:
    // ArgumentError "Invalid transiton: <name>" for an unknown name.
    Tween(std::shared_ptr<IPropertyTarget> target, double time, std::string_view transition = Transitions::LINEAR);
    // ArgumentError "Transition must be either a string or a function" for an
    // empty function.
    Tween(std::shared_ptr<IPropertyTarget> target, double time, TransitionFunc transition);

    // Back to waiting: times, counters, callbacks and properties cleared.
    // `nextTween` is kept.
    Tween& reset(std::shared_ptr<IPropertyTarget> target, double time,
                 std::string_view transition = Transitions::LINEAR);
    Tween& reset(std::shared_ptr<IPropertyTarget> target, double time, TransitionFunc transition);

    // Does nothing without a target. The same property may be animated twice;
    // both entries are written in order.
    void animate(std::string_view property, double endValue);
    void scaleTo(double factor);
    void moveTo(double x, double y);
    void fadeTo(double alpha);

    // time: seconds.
    void advanceTime(double time) override;

    // The end value of the first entry of that name; ArgumentError
    // "The property '<name>' is not animated" otherwise.
    [[nodiscard]] double getEndValue(std::string_view property) const;

    [[nodiscard]] bool isComplete() const { return mCurrentTime >= mTotalTime && mRepeatCount == 1; }
    [[nodiscard]] const std::shared_ptr<IPropertyTarget>& target() const { return mTarget; }
    [[nodiscard]] const std::string& transition() const { return mTransitionName; }
    void setTransition(std::string_view name);
    [[nodiscard]] const TransitionFunc& transitionFunc() const { return mTransitionFunc; }
    // The name becomes "custom".
    void setTransitionFunc(TransitionFunc func);
    [[nodiscard]] double totalTime() const { return mTotalTime; }      // seconds, one cycle
    [[nodiscard]] double currentTime() const { return mCurrentTime; }  // seconds; negative while waiting
    [[nodiscard]] double progress() const { return mProgress; }
    [[nodiscard]] double delay() const { return mDelay; }
    // May be changed before the tween starts: the current time moves with it.
    void setDelay(double value);
    // Cycles still to run including the current one; 0 repeats forever.
    [[nodiscard]] int repeatCount() const { return mRepeatCount; }
    void setRepeatCount(int value) { mRepeatCount = value; }
    [[nodiscard]] double repeatDelay() const { return mRepeatDelay; }  // seconds between cycles
    void setRepeatDelay(double value) { mRepeatDelay = value; }
    // Every odd-numbered cycle runs backwards.
    [[nodiscard]] bool reverse() const { return mReverse; }
    void setReverse(bool value) { mReverse = value; }
    // Written values are rounded half up.
    [[nodiscard]] bool roundToInt() const { return mRoundToInt; }
    void setRoundToInt(bool value) { mRoundToInt = value; }

    [[nodiscard]] const Callback& onStart() const { return mOnStart; }
    void setOnStart(Callback value) { mOnStart = std::move(value); }
    [[nodiscard]] const Callback& onUpdate() const { return mOnUpdate; }
    void setOnUpdate(Callback value) { mOnUpdate = std::move(value); }
    [[nodiscard]] const Callback& onRepeat() const { return mOnRepeat; }
    void setOnRepeat(Callback value) { mOnRepeat = std::move(value); }
    [[nodiscard]] const Callback& onComplete() const { return mOnComplete; }
    void setOnComplete(Callback value) { mOnComplete = std::move(value); }
    // The argument values each callback is called with (none by default).
    [[nodiscard]] const CallbackArgs& onStartArgs() const { return args(mOnStartArgs); }
    void setOnStartArgs(CallbackArgs value) { mOnStartArgs = makeArgs(std::move(value)); }
    [[nodiscard]] const CallbackArgs& onUpdateArgs() const { return args(mOnUpdateArgs); }
    void setOnUpdateArgs(CallbackArgs value) { mOnUpdateArgs = makeArgs(std::move(value)); }
    [[nodiscard]] const CallbackArgs& onRepeatArgs() const { return args(mOnRepeatArgs); }
    void setOnRepeatArgs(CallbackArgs value) { mOnRepeatArgs = makeArgs(std::move(value)); }
    [[nodiscard]] const CallbackArgs& onCompleteArgs() const { return args(mOnCompleteArgs); }
    void setOnCompleteArgs(CallbackArgs value) { mOnCompleteArgs = makeArgs(std::move(value)); }

    // Added to the juggler that held this tween when this one completes.
    [[nodiscard]] const std::shared_ptr<Tween>& nextTween() const { return mNextTween; }
    void setNextTween(std::shared_ptr<Tween> value) { mNextTween = std::move(value); }

    // engine-internal: the pool of the juggler's tween shortcut. fromPool
    // resets the tween and clears its nextTween; toPool drops its target,
    // transition function, callbacks and listeners but leaves nextTween for
    // the juggler, which reads it after the tween went back to the pool.
    [[nodiscard]] static std::shared_ptr<Tween> fromPool(std::shared_ptr<IPropertyTarget> target, double time,
                                                         std::string_view transition = Transitions::LINEAR);
    static void toPool(const std::shared_ptr<Tween>& tween);
    [[nodiscard]] static std::size_t poolSize() { return sTweenPool.size(); }

private:
    using SharedArgs = std::shared_ptr<const CallbackArgs>;

    [[nodiscard]] static const CallbackArgs& args(const SharedArgs& stored);
    [[nodiscard]] static SharedArgs makeArgs(CallbackArgs value);
    // The parts of reset before and after the transition is set.
    void resetState(std::shared_ptr<IPropertyTarget> target, double time);
    void clearProperties();
    // One pass of advanceTime; returns the time carried over into the next cycle.
    double step(double time);

    std::shared_ptr<IPropertyTarget> mTarget;
    TransitionFunc mTransitionFunc;
    std::string mTransitionName;
    std::vector<std::string> mProperties;
    std::vector<double> mStartValues;  // NaN until read from the target
    std::vector<double> mEndValues;
    Callback mOnStart;
    Callback mOnUpdate;
    Callback mOnRepeat;
    Callback mOnComplete;
    // Shared so a call made with them survives a callback that replaces them.
    SharedArgs mOnStartArgs;
    SharedArgs mOnUpdateArgs;
    SharedArgs mOnRepeatArgs;
    SharedArgs mOnCompleteArgs;
    double mTotalTime = 0.0;    // seconds, at least 0.0001
    double mCurrentTime = 0.0;  // seconds
    double mProgress = 0.0;
    double mDelay = 0.0;  // seconds
    bool mRoundToInt = false;
    std::shared_ptr<Tween> mNextTween;
    int mRepeatCount = 1;
    double mRepeatDelay = 0.0;  // seconds
    bool mReverse = false;
    int mCurrentCycle = -1;

    static std::vector<std::shared_ptr<Tween>> sTweenPool;  // spare tweens, a stack
};

}  // namespace engine
