/*
 * Records the id of each delay it starts, so that the owner's remaining delays can be cancelled
 * together.
 */
#include "ui/ScreenTimers.h"

#include "platform/TimerQueue.h"

#include <algorithm>
#include <utility>

namespace ui {

ScreenTimers::~ScreenTimers() { cancelAll(); }

void ScreenTimers::schedule(double delayMs, std::function<void()> fn) {
    // Dropping finished ids on each new delay keeps the list from growing for as long as the owner
    // lives.
    prune();
    mIds.push_back(platform::setTimeout(std::move(fn), delayMs));
}

void ScreenTimers::cancelAll() {
    for (unsigned id : mIds) platform::clearTimeout(id);
    mIds.clear();
}

std::size_t ScreenTimers::pending() const {
    return static_cast<std::size_t>(
        std::count_if(mIds.begin(), mIds.end(), [](unsigned id) { return platform::TimerQueue::isScheduled(id); }));
}

void ScreenTimers::prune() {
    std::erase_if(mIds, [](unsigned id) { return !platform::TimerQueue::isScheduled(id); });
}

}  // namespace ui
