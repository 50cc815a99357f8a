#pragma once

#include "engine/animation/Callback.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/Transitions.h"
#include "engine/events/EventListener.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class DelayedCall;
class Event;
class IPropertyTarget;
class Tween;

// A value in the property list of Juggler::tween: a number to animate to, or
// the value of one of the tween's own settings ("delay", "repeatCount",
// "repeatDelay", "reverse", "roundToInt", "transition", "transitionFunc",
// "onStart", "onUpdate", "onRepeat", "onComplete", "onStartArgs",
// "onUpdateArgs", "onRepeatArgs", "onCompleteArgs", "nextTween").
using TweenValue = std::variant<double, int, bool, std::string, TransitionFunc, Callback, CallbackArgs,
                                std::shared_ptr<Tween>>;
// Applied in list order.
using TweenProperties = std::vector<std::pair<std::string, TweenValue>>;

// Advances its objects by each frame's time, in the order they were added.
//
// Re-entrant: an object's step may add, remove or purge objects of the same
// juggler. remove() only nulls a slot; advanceTime() closes the gaps while it
// walks the list, moving each object down before advancing it, so an object
// that removes itself finds and nulls its new slot. Objects added during a
// pass are first advanced in the next pass.
//
// The juggler holds its objects. Tweens and delayed calls leave it by
// dispatching "removeFromJuggler".
class Juggler : public IAnimatable {
public:
    Juggler();
    Juggler(const Juggler&) = delete;
    Juggler& operator=(const Juggler&) = delete;
    ~Juggler() override;

    // Ignores null and objects already added.
    void add(const std::shared_ptr<IAnimatable>& object);
    [[nodiscard]] bool contains(const IAnimatable* object) const;
    void remove(const IAnimatable* object);
    // Every tween whose target is this very object (identity, not equality).
    void removeTweens(const IPropertyTarget* target);
    [[nodiscard]] bool containsTweens(const IPropertyTarget* target) const;
    void purge();

    // Calls `call` with `args` after `delay` seconds; null for a null call.
    template <typename... Args>
    std::shared_ptr<DelayedCall> delayCall(Callback call, double delay, Args&&... args) {
        return delayCallWithArgs(std::move(call), delay, CallbackArgs{std::any(std::forward<Args>(args))...});
    }
    std::shared_ptr<DelayedCall> delayCallWithArgs(Callback call, double delay, CallbackArgs args);

    // Animates the target's properties with a pooled tween (linear unless the
    // list says otherwise); the tween goes back to the pool when it completes.
    // ArgumentError "Invalid property: <name>" for a name that neither the
    // tween nor the target has; a setting given a value of the wrong kind
    // raises ArgumentError "Invalid value for tween property: <name>".
    void tween(std::shared_ptr<IPropertyTarget> target, double time, const TweenProperties& properties);

    // time: seconds; added to elapsedTime even when the list is empty.
    void advanceTime(double time) override;
    [[nodiscard]] double elapsedTime() const { return mElapsedTime; }  // seconds

    // The slots in order; removed objects leave null slots until the next pass.
    [[nodiscard]] const std::vector<std::shared_ptr<IAnimatable>>& objects() const { return mObjects; }

private:
    void onPooledTweenComplete(Event& event);
    void onRemove(Event& event);
    void unregister(IAnimatable* object);

    std::vector<std::shared_ptr<IAnimatable>> mObjects;  // owned; may hold nulls
    double mElapsedTime = 0.0;                           // seconds
    EventListenerPtr mOnRemove;                          // "removeFromJuggler" on every dispatcher held
    EventListenerPtr mOnPooledTweenComplete;
};

}  // namespace engine
