/*
 * Checks the order and lifetime rules of event dispatch. Listeners run by falling priority and
 * then in order of registration, and a running listener may add or remove listeners, dispatch
 * another event or destroy the dispatcher. The tests register lambdas, dispatch an event held on
 * the stack and compare what the lambdas recorded. The event object carries the state of a
 * dispatch, such as its target and whether it was stopped, and may be dispatched again.
 */
#include "platform/NativeEventDispatcher.h"

#include "platform/NativeEvent.h"
#include "platform/UncaughtErrors.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::NativeEvent;
using platform::NativeEventDispatcher;
using platform::NativeListenerPtr;

// Collects the labels of the listeners it adds, in the order they run. The lambdas hold this, so a
// Recorder must stay in place and outlive every dispatch that can reach them.
struct Recorder {
    std::vector<std::string> calls;
    NativeListenerPtr add(NativeEventDispatcher& target, const std::string& label, int priority = 0,
                          const char* type = "ping") {
        return target.addEventListener(type, [this, label](NativeEvent&) { calls.push_back(label); }, priority);
    }
};

TEST(NativeEventDispatcher, HigherPriorityFirstEqualPrioritiesInRegistrationOrder) {
    struct Case {
        std::vector<std::pair<std::string, int>> listeners;
        std::vector<std::string> expected;
    };
    // In the last row the priorities are -5, 3, 0 and 3: the two listeners at 3 run first, in the
    // order they were added, then the one at 0 and then the one at -5.
    const Case cases[] = {
        {{{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {{{"batch", 0}, {"engine", 10}, {"filter", 0}}, {"engine", "batch", "filter"}},
        {{{"low", -5}, {"high", 3}, {"mid", 0}, {"high2", 3}}, {"high", "high2", "mid", "low"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.front());
        NativeEventDispatcher target;
        Recorder recorder;
        for (const auto& [label, priority] : c.listeners) recorder.add(target, label, priority);
        NativeEvent event("ping");
        target.dispatchEvent(event);
        EXPECT_EQ(recorder.calls, c.expected);
    }
}

TEST(NativeEventDispatcher, OnlyListenersOfTheEventTypeRunAndDuplicatesAreIgnored) {
    NativeEventDispatcher target;
    int pings = 0;
    // The shared pointer is the listener's identity, by which a repeated registration and a
    // removal find it.
    auto listener = std::make_shared<platform::NativeListener>([&](NativeEvent&) { ++pings; });
    target.addEventListener("ping", listener);
    // A repeat for the same type is ignored even when its priority differs, so one dispatch counts
    // one call. The registration under "pong" is separate and outlasts the removal from "ping".
    target.addEventListener("ping", listener, 5);
    target.addEventListener("pong", listener);
    NativeEvent ping("ping");
    target.dispatchEvent(ping);
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(target.listenerCount("ping"), 1U);

    target.removeEventListener("ping", listener);
    target.dispatchEvent(ping);
    EXPECT_EQ(pings, 1);
    EXPECT_TRUE(target.hasEventListener("pong"));
}

TEST(NativeEventDispatcher, StopImmediatePropagationSkipsLowerPriorities) {
    NativeEventDispatcher stage3D;
    Recorder recorder;
    stage3D.addEventListener(
        NativeEvent::CONTEXT3D_CREATE,
        [&](NativeEvent& event) {
            recorder.calls.push_back("engine");
            event.stopImmediatePropagation();
        },
        10);
    recorder.add(stage3D, "batch", 0, NativeEvent::CONTEXT3D_CREATE);
    NativeEvent event(NativeEvent::CONTEXT3D_CREATE);
    stage3D.dispatchEvent(event);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"engine"});

    // The next dispatch of the same event object starts afresh.
    recorder.calls.clear();
    // With the stopping listener gone, only a stop left over in the event object could still keep
    // "batch" from running.
    stage3D.removeEventListeners(NativeEvent::CONTEXT3D_CREATE);
    recorder.add(stage3D, "batch", 0, NativeEvent::CONTEXT3D_CREATE);
    stage3D.dispatchEvent(event);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"batch"});
}

TEST(NativeEventDispatcher, RemovalDuringDispatchTakesEffectAtOnce) {
    NativeEventDispatcher target;
    Recorder recorder;
    // Filled after the first listener is registered, so that lambda captures it by reference and
    // reads it at dispatch time.
    NativeListenerPtr second;
    target.addEventListener("ping", [&](NativeEvent&) {
        recorder.calls.push_back("first");
        target.removeEventListener("ping", second);
    });
    second = recorder.add(target, "second");
    recorder.add(target, "third");
    NativeEvent event("ping");
    target.dispatchEvent(event);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "third"}));
}

TEST(NativeEventDispatcher, ListenerAddedDuringDispatchRunsFromTheNextDispatch) {
    NativeEventDispatcher target;
    Recorder recorder;
    bool added = false;
    target.addEventListener("ping", [&](NativeEvent&) {
        recorder.calls.push_back("adder");
        if (!added) {
            added = true;
            recorder.add(target, "late", 100);  // would run first if it ran at all
        }
    });
    NativeEvent event("ping");
    target.dispatchEvent(event);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"adder"});
    recorder.calls.clear();
    // The new listener takes part now, and its priority of 100 puts it ahead of the adder at 0.
    target.dispatchEvent(event);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"late", "adder"}));
}

TEST(NativeEventDispatcher, ListenerMayRemoveItselfAndNestedDispatchesWork) {
    NativeEventDispatcher target;
    std::vector<std::string> calls;
    NativeListenerPtr once;
    once = target.addEventListener("ping", [&](NativeEvent&) {
        calls.push_back("once");
        target.removeEventListener("ping", once);
        once.reset();  // the last outside reference: the dispatch keeps it alive
        NativeEvent inner("pong");
        target.dispatchEvent(inner);
    });
    target.addEventListener("pong", [&](NativeEvent&) { calls.push_back("pong"); });
    NativeEvent event("ping");
    target.dispatchEvent(event);
    // No "ping" listener is left by now, so this dispatch adds nothing to the calls.
    target.dispatchEvent(event);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "pong"}));
}

TEST(NativeEventDispatcher, ListenerMayDestroyTheDispatcher) {
    auto target = std::make_unique<NativeEventDispatcher>();
    int after = 0;
    // The dispatcher dies while its own dispatchEvent is still on the stack. That call may not
    // touch its members afterwards, and the listener still waiting must not run.
    target->addEventListener("ping", [&](NativeEvent&) { target.reset(); });
    target->addEventListener("ping", [&](NativeEvent&) { ++after; });
    NativeEvent event("ping");
    target->dispatchEvent(event);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(NativeEventDispatcher, ThrowingListenerIsLoggedAndTheNextOneRuns) {
    test_support::LogCapture log;
    // The count and the first message are shared by the whole process. They are cleared before and
    // after, or errors from other tests would upset the expected 2.
    platform::UncaughtErrors::resetCount();
    NativeEventDispatcher target;
    Recorder recorder;
    target.addEventListener("ping", [](NativeEvent&) { throw std::runtime_error("boom"); }, 1);
    // A thrown int is not a std::exception and has no text to log, so it is reported as an unknown
    // exception.
    target.addEventListener("ping", [](NativeEvent&) { throw 42; }, 1);
    recorder.add(target, "next");
    NativeEvent event("ping");
    EXPECT_NO_THROW(target.dispatchEvent(event));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"next"});
    EXPECT_EQ(platform::UncaughtErrors::count(), 2U);
    // Two errors were counted, but the message kept is that of the earlier one.
    EXPECT_EQ(platform::UncaughtErrors::first(), "Uncaught error in listener of \"ping\": boom");
    EXPECT_EQ(log.count("boom"), 1U);
    EXPECT_EQ(log.count("unknown exception"), 1U);
    platform::UncaughtErrors::resetCount();
    EXPECT_EQ(platform::UncaughtErrors::count(), 0U);
    EXPECT_EQ(platform::UncaughtErrors::first(), "");
}

TEST(NativeEventDispatcher, PreventDefaultOnlyForCancelableEvents) {
    NativeEventDispatcher target;
    target.addEventListener("ping", [](NativeEvent& event) { event.preventDefault(); });
    NativeEvent plain("ping");
    NativeEvent cancelable("ping", true);
    // The result is false when a listener prevented the default. The same listener runs for both
    // events, but its call has no effect on one that was not made cancelable.
    EXPECT_TRUE(target.dispatchEvent(plain));
    EXPECT_FALSE(target.dispatchEvent(cancelable));
}

TEST(NativeEventDispatcher, TargetIsSetOnlyDuringDispatch) {
    NativeEventDispatcher target;
    NativeEventDispatcher* seen = nullptr;
    // Copied out while the listener runs, since the event's target is null again once
    // dispatchEvent returns.
    target.addEventListener("ping", [&](NativeEvent& event) { seen = event.target(); });
    NativeEvent event("ping");
    target.dispatchEvent(event);
    EXPECT_EQ(seen, &target);
    EXPECT_EQ(event.target(), nullptr);
}

}  // namespace
