/*
 * Keeps a list of animated objects and passes each frame's time on to them in the order they were
 * added. An object asks to be dropped by dispatching "removeFromJuggler", which the juggler
 * listens for from add() onwards. Removal only empties the object's slot, because it often happens
 * while advanceTime() is walking the list; a later pass closes the gaps. tween() takes its tweens
 * from a pool and gives them back on that same event, and a completed tween's successor is added
 * in its place.
 */
#include "engine/animation/Juggler.h"

#include "engine/animation/DelayedCall.h"
#include "engine/animation/IPropertyTarget.h"
#include "engine/animation/Tween.h"
#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <string_view>

namespace engine {

namespace {

[[noreturn]] void invalidValue(std::string_view name) {
    throw ArgumentError("Invalid value for tween property: " + std::string(name));
}

// Accepts a double or an int, so a delay may be written as 1 or 1.0; a value of another type
// throws.
double numberSetting(std::string_view name, const TweenValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const int* integer = std::get_if<int>(&value)) return *integer;
    invalidValue(name);
}

template <typename T>
const T& setting(std::string_view name, const TweenValue& value) {
    // The stored type must match exactly: a number given for "reverse" throws and is not converted
    // to a bool.
    if (const T* typed = std::get_if<T>(&value)) return *typed;
    invalidValue(name);
}

// The tween's own settings that a property list may set. False when the
// name is not one of them.
bool applyTweenSetting(Tween& tween, std::string_view name, const TweenValue& value) {
    if (name == "delay") {
        tween.setDelay(numberSetting(name, value));
    } else if (name == "repeatCount") {
        // An int is passed on as it is; a double loses its fraction, so 2.7 becomes 2.
        if (const int* count = std::get_if<int>(&value))
            tween.setRepeatCount(*count);
        else
            tween.setRepeatCount(static_cast<int>(numberSetting(name, value)));
    } else if (name == "repeatDelay") {
        tween.setRepeatDelay(numberSetting(name, value));
    } else if (name == "reverse") {
        tween.setReverse(setting<bool>(name, value));
    } else if (name == "roundToInt") {
        tween.setRoundToInt(setting<bool>(name, value));
    } else if (name == "transition") {
        tween.setTransition(setting<std::string>(name, value));
    } else if (name == "transitionFunc") {
        tween.setTransitionFunc(setting<TransitionFunc>(name, value));
    } else if (name == "onStart") {
        tween.setOnStart(setting<Callback>(name, value));
    } else if (name == "onUpdate") {
        tween.setOnUpdate(setting<Callback>(name, value));
    } else if (name == "onRepeat") {
        tween.setOnRepeat(setting<Callback>(name, value));
    } else if (name == "onComplete") {
        tween.setOnComplete(setting<Callback>(name, value));
    } else if (name == "onStartArgs") {
        tween.setOnStartArgs(setting<CallbackArgs>(name, value));
    } else if (name == "onUpdateArgs") {
        tween.setOnUpdateArgs(setting<CallbackArgs>(name, value));
    } else if (name == "onRepeatArgs") {
        tween.setOnRepeatArgs(setting<CallbackArgs>(name, value));
    } else if (name == "onCompleteArgs") {
        tween.setOnCompleteArgs(setting<CallbackArgs>(name, value));
    } else if (name == "nextTween") {
        tween.setNextTween(setting<std::shared_ptr<Tween>>(name, value));
    } else {
        return false;
    }
    return true;
}

// A value that is not a number animates towards 0.
double asNumber(const TweenValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const int* integer = std::get_if<int>(&value)) return *integer;
    return 0.0;
}

EventDispatcher* asDispatcher(IAnimatable* object) {
    return dynamic_cast<EventDispatcher*>(object);
}

}  // namespace

// Each listener is made once and shared by all objects, since the same pointer is needed to take
// it off again. Both capture this, which is why the destructor must detach them.
Juggler::Juggler()
    : mOnRemove(makeListener([this](Event& event) { onRemove(event); })),
      mOnPooledTweenComplete(makeListener([this](Event& event) { onPooledTweenComplete(event); })) {}

Juggler::~Juggler() {
    // Objects may outlive the juggler: none may keep a listener bound to it.
    for (const std::shared_ptr<IAnimatable>& object : mObjects) {
        if (EventDispatcher* dispatcher = asDispatcher(object.get())) {
            dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER, mOnRemove);
            dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER, mOnPooledTweenComplete);
        }
    }
}

void Juggler::add(const std::shared_ptr<IAnimatable>& object) {
    // A second add of the same object is ignored; otherwise it would be advanced twice a frame.
    if (!object || contains(object.get())) return;
    mObjects.push_back(object);
    if (EventDispatcher* dispatcher = asDispatcher(object.get()))
        dispatcher->addEventListener(Event::REMOVE_FROM_JUGGLER, mOnRemove);
}

bool Juggler::contains(const IAnimatable* object) const {
    if (!object) return false;
    return std::any_of(mObjects.begin(), mObjects.end(),
                       [object](const std::shared_ptr<IAnimatable>& slot) { return slot.get() == object; });
}

// Accepts null, as the cast of a null pointer is null, so purge() can pass it slots that are
// already empty.
void Juggler::unregister(IAnimatable* object) {
    if (EventDispatcher* dispatcher = asDispatcher(object))
        dispatcher->removeEventListener(Event::REMOVE_FROM_JUGGLER, mOnRemove);
}

void Juggler::remove(const IAnimatable* object) {
    if (!object) return;
    unregister(const_cast<IAnimatable*>(object));
    for (std::shared_ptr<IAnimatable>& slot : mObjects) {
        if (slot.get() == object) {
            // Emptied, not erased: erasing would shift the later objects under a running
            // advanceTime(), which would then skip one.
            slot = nullptr;
            return;
        }
    }
}

// Compares targets by address and touches only tweens, so delayed calls stay. No event is
// dispatched, so a removed tween does not start its nextTween.
void Juggler::removeTweens(const IPropertyTarget* target) {
    if (!target) return;
    for (std::size_t i = mObjects.size(); i > 0; --i) {
        std::shared_ptr<IAnimatable>& slot = mObjects[i - 1];
        const Tween* tween = dynamic_cast<const Tween*>(slot.get());
        if (tween && tween->target().get() == target) {
            unregister(slot.get());
            slot = nullptr;
        }
    }
}

bool Juggler::containsTweens(const IPropertyTarget* target) const {
    if (!target) return false;
    for (std::size_t i = mObjects.size(); i > 0; --i) {
        const Tween* tween = dynamic_cast<const Tween*>(mObjects[i - 1].get());
        if (tween && tween->target().get() == target) return true;
    }
    return false;
}

void Juggler::purge() {
    for (std::size_t i = mObjects.size(); i > 0; --i) {
        std::shared_ptr<IAnimatable>& slot = mObjects[i - 1];
        unregister(slot.get());
        slot = nullptr;
    }
}

std::shared_ptr<DelayedCall> Juggler::delayCallWithArgs(Callback call, double delay, CallbackArgs args) {
    // An empty callback schedules nothing, so callers must be ready for a null result.
    if (!call) return nullptr;
    auto delayedCall = std::make_shared<DelayedCall>(std::move(call), delay, std::move(args));
    add(delayedCall);
    return delayedCall;
}

void Juggler::tween(std::shared_ptr<IPropertyTarget> target, double time, const TweenProperties& properties) {
    const std::shared_ptr<Tween> tween = Tween::fromPool(target, time);

    for (const auto& [name, value] : properties) {
        // The tween's own settings come first: a target property that shares a name such as
        // "delay" cannot be animated through this list.
        if (applyTweenSetting(*tween, name, value)) continue;
        // With a null target only settings are accepted; a property name throws. The tween has not
        // been added yet at that point, so a bad list leaves the juggler unchanged.
        if (target && target->hasProperty(name)) {
            tween->animate(name, asNumber(value));
            continue;
        }
        throw ArgumentError("Invalid property: " + name);
    }

    // Before add(), so that on completion the tween is pooled first and then
    // dropped (which also starts its nextTween).
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER, mOnPooledTweenComplete);
    add(tween);
}

void Juggler::advanceTime(double time) {
    // Fixed before the pass, so an object added by a callback gets its first step in the next
    // pass, not in this one.
    const std::size_t numObjects = mObjects.size();
    // Counted even when the list is empty, and before the steps, so callbacks already see the new
    // time.
    mElapsedTime += time;
    if (numObjects == 0) return;

    std::size_t currentIndex = 0;
    for (std::size_t i = 0; i < numObjects && i < mObjects.size(); ++i) {
        // A copy keeps the object alive through a step that removes it.
        const std::shared_ptr<IAnimatable> object = mObjects[i];
        if (!object) continue;
        // Closes gaps while walking. With slots A, empty, C, the object C moves from index 2 to 1
        // before its step, so a removal during that step finds it in its new slot.
        if (currentIndex != i) {
            mObjects[currentIndex] = object;
            mObjects[i] = nullptr;
        }
        object->advanceTime(time);
        // Counted even if the object removed itself during its step; its slot is then an empty one
        // that the next pass closes.
        ++currentIndex;
    }

    if (currentIndex == numObjects) return;

    // Objects appended during the pass follow the survivors, in the order
    // they were added.
    const std::size_t grownSize = mObjects.size();
    // Continuing that example, a D added during the pass sits at index 3 and moves to 2, and the
    // list is cut to three slots.
    for (std::size_t j = numObjects; j < grownSize; ++j) mObjects[currentIndex++] = std::move(mObjects[j]);
    mObjects.resize(currentIndex);
}

void Juggler::onPooledTweenComplete(Event& event) {
    EventDispatcher* target = event.target();
    if (!target) return;
    // The event carries a bare pointer, while the pool needs shared ownership, so the tween must
    // already be held by a shared_ptr, as those from fromPool() are.
    Tween::toPool(std::dynamic_pointer_cast<Tween>(target->shared_from_this()));
}

void Juggler::onRemove(Event& event) {
    EventDispatcher* target = event.target();
    IAnimatable* object = dynamic_cast<IAnimatable*>(target);
    remove(object);
    // A tween that asks to be removed before it is complete does not start its successor. Without
    // a successor nextTween() is null, which add() ignores.
    if (const Tween* tween = dynamic_cast<const Tween*>(target); tween && tween->isComplete())
        add(tween->nextTween());
}

}  // namespace engine
