/*
 * Keeps pending callbacks in a map by id, beside an ordered set of (due, order, id) keys whose
 * front is the next one to run. The two containers live in one function-local state and have to
 * change together: enqueue adds a key for a stored entry, and cancel rebuilds that key from the
 * entry's own due and order. runDue takes keys from the front and requeues or drops each entry
 * before calling it. Nothing here locks, so all calls belong on one thread.
 */
#include "platform/TimerQueue.h"

#include "platform/Clock.h"
#include "platform/UncaughtErrors.h"

#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

struct Entry {
    std::shared_ptr<TimerQueue::Callback> callback;  // shared so a running call survives cancel
    std::int64_t period = 0;                         // ticks
    bool repeat = false;
    std::int64_t due = 0;      // ticks
    std::uint64_t order = 0;   // scheduling order; breaks ties between equal due ticks
    std::uint64_t pass = 0;    // the runDue pass that (re)scheduled it
};

struct QueueState {
    std::unordered_map<unsigned, Entry> entries;
    std::set<std::tuple<std::int64_t, std::uint64_t, unsigned>> byDue;  // (due, order, id)
    unsigned nextId = 1;
    std::uint64_t nextOrder = 1;
    std::uint64_t pass = 0;  // counts runDue calls; 0 before the first
};

QueueState& state() {
    static QueueState instance;
    return instance;
}

// The id must have no key in byDue at this point: due and order are overwritten here, and cancel
// could no longer find an older key.
void enqueue(unsigned id, Entry& entry, std::int64_t due) {
    QueueState& s = state();
    entry.due = due;
    entry.order = s.nextOrder++;
    entry.pass = s.pass;
    s.byDue.emplace(entry.due, entry.order, id);
}

}  // namespace

unsigned TimerQueue::schedule(Callback callback, double delayMs, bool repeat) {
    QueueState& s = state();
    unsigned id = s.nextId++;
    while (id == 0 || s.entries.count(id) != 0) id = s.nextId++;  // after wrap-around
    Entry entry;
    entry.callback = std::make_shared<Callback>(std::move(callback));
    entry.period = Clock::ticksFromMs(delayMs);
    entry.repeat = repeat;
    Entry& stored = s.entries.emplace(id, std::move(entry)).first->second;
    enqueue(id, stored, Clock::ticks() + stored.period);
    return id;
}

void TimerQueue::cancel(unsigned id) {
    QueueState& s = state();
    const auto it = s.entries.find(id);
    if (it == s.entries.end()) return;
    // The key is built from the entry's fields, so it has to go before the entry does.
    s.byDue.erase({it->second.due, it->second.order, id});
    s.entries.erase(it);
}

bool TimerQueue::isScheduled(unsigned id) { return state().entries.count(id) != 0; }

void TimerQueue::runDue() {
    QueueState& s = state();
    // Raised before any callback runs, so whatever a callback schedules carries this pass's
    // number, while entries from before carry a lower one.
    const std::uint64_t pass = ++s.pass;
    // Read once: slow callbacks don't make further entries due within the same pass.
    const std::int64_t now = Clock::ticks();
    while (!s.byDue.empty()) {
        const auto [due, order, id] = *s.byDue.begin();
        if (due > now) break;
        Entry& entry = s.entries.at(id);
        // Entries (re)scheduled in this pass carry the newest order numbers,
        // so once one is reached every later entry that is due is one too.
        if (entry.pass == pass) break;
        s.byDue.erase(s.byDue.begin());

        // This copy keeps the function alive if the callback cancels its own id or clears the
        // queue; entry may dangle after the call.
        const std::shared_ptr<Callback> callback = entry.callback;
        if (entry.repeat) {
            std::int64_t next = due + entry.period;
            // With due 100 and period 30, now 110 gives 130; now 175 finds 130 already past and
            // gives 205, counted from now rather than from the old rhythm.
            if (next <= now) next = now + entry.period;
            enqueue(id, entry, next);
        } else {
            // Dropped before the call, so inside its own callback a one-shot id is no longer
            // scheduled, whereas a repeating one is and can be cancelled.
            s.entries.erase(id);
        }
        UncaughtErrors::guard("timer callback", [&] { (*callback)(); });
    }
}

// The id, order and pass counters run on, so an id handed out earlier isn't soon given to a new
// callback.
void TimerQueue::clear() {
    QueueState& s = state();
    s.entries.clear();
    s.byDue.clear();
}

std::size_t TimerQueue::pending() { return state().entries.size(); }

std::optional<std::int64_t> TimerQueue::nextDueTicks() {
    const QueueState& s = state();
    if (s.byDue.empty()) return std::nullopt;
    return std::get<0>(*s.byDue.begin());
}

unsigned setTimeout(TimerQueue::Callback fn, double delayMs) {
    return TimerQueue::schedule(std::move(fn), delayMs, false);
}

unsigned setInterval(TimerQueue::Callback fn, double delayMs) {
    return TimerQueue::schedule(std::move(fn), delayMs, true);
}

void clearTimeout(unsigned id) { TimerQueue::cancel(id); }

void clearInterval(unsigned id) { TimerQueue::cancel(id); }

}  // namespace platform
