#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// The one queue of one-shot and repeating callbacks, delivered on the main
// thread between frames (the frame loop calls runDue once per frame).
//
// Callbacks are due at an exact clock tick (Clock). Those due at the same tick
// run in the order they were scheduled; a repeating callback counts as
// scheduled again at the moment it fires. A callback may schedule or cancel any
// callback, itself included. A callback scheduled while the queue is running
// (even one due at once) runs in the next pass at the earliest, and a
// repeating callback fires at most once per pass, so a zero delay cannot
// lock the loop. When a repeating callback falls behind by a whole period
// (a stalled real clock), the missed ticks are skipped rather than replayed.
// An exception escaping a callback is logged and the next one runs.
class TimerQueue {
public:
    using Callback = std::function<void()>;

    TimerQueue() = delete;

    // Returns the id (never 0) that cancel takes. Delays are milliseconds.
    static unsigned schedule(Callback callback, double delayMs, bool repeat);
    // Unknown or already finished ids are ignored.
    static void cancel(unsigned id);
    [[nodiscard]] static bool isScheduled(unsigned id);

    // Runs every callback due at the clock's current time.
    static void runDue();

    // Drops every pending callback (test set-up).
    static void clear();
    [[nodiscard]] static std::size_t pending();
    // The tick of the earliest pending callback, if any.
    [[nodiscard]] static std::optional<std::int64_t> nextDueTicks();
};

// One call of fn after delayMs milliseconds. Returns an id for clearTimeout.
unsigned setTimeout(TimerQueue::Callback fn, double delayMs);
// A call of fn every delayMs milliseconds until clearInterval.
unsigned setInterval(TimerQueue::Callback fn, double delayMs);
void clearTimeout(unsigned id);
void clearInterval(unsigned id);

}  // namespace platform
