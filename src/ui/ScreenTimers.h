#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ui {

// The platform delays (one-shot setTimeout calls) that one screen or button
// has scheduled. The owner keeps it as a member and calls cancelAll() in its
// dispose(); the destructor cancels too. So a delay whose owner was disposed
// or destroyed never fires, and a callback may safely use its owner.
class ScreenTimers {
public:
    ScreenTimers() = default;
    ~ScreenTimers();
    ScreenTimers(const ScreenTimers&) = delete;
    ScreenTimers& operator=(const ScreenTimers&) = delete;

    // Calls fn once after delayMs milliseconds (platform clock), unless
    // cancelled first.
    void schedule(double delayMs, std::function<void()> fn);
    void cancelAll();
    // Delays still waiting.
    [[nodiscard]] std::size_t pending() const;

private:
    void prune();

    std::vector<unsigned> mIds;  // TimerQueue ids; finished ones are pruned lazily
};

}  // namespace ui
