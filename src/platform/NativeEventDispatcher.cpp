/*
 * Keeps one priority-sorted list of shared entries per event type and delivers each event from a
 * copy of its list. Entries are shared because a removal must reach dispatches already under way:
 * it takes the entry out of the live list and sets the removed flag that the copies also see. The
 * copies' storage comes from a pool, and mAlive tells a running dispatch that a listener destroyed
 * the dispatcher.
 */
#include "platform/NativeEventDispatcher.h"

#include "platform/NativeEvent.h"
#include "platform/UncaughtErrors.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Snapshot lists are reused across dispatches (nested dispatches take one
// each), so a steady frame loop allocates nothing here. Main thread only.
template <typename List>
std::vector<List>& snapshotPool() {
    static std::vector<List> pool;
    return pool;
}

}  // namespace

NativeEventDispatcher::NativeEventDispatcher() : mAlive(std::make_shared<bool>(true)) {}

NativeEventDispatcher::~NativeEventDispatcher() {
    *mAlive = false;
    for (auto& [type, entries] : mListeners) {
        for (auto& entry : entries) entry->removed = true;
    }
}

void NativeEventDispatcher::addEventListener(std::string_view type, NativeListenerPtr listener,
                                             int priority) {
    if (!listener) return;
    auto it = mListeners.find(type);
    if (it == mListeners.end()) it = mListeners.emplace(std::string(type), EntryList{}).first;
    EntryList& entries = it->second;
    // The priority plays no part in this match: adding a registered listener again with another
    // priority leaves it at its old place.
    const bool present = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
        return entry->listener == listener;
    });
    if (present) return;
    // After every entry of the same or a higher priority.
    const auto position = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
        // With priorities 5, 0, 0 in the list, a new 3 goes before the first 0, and a new 0 finds
        // nothing lower and goes last.
        return entry->priority < priority;
    });
    auto entry = std::make_shared<Entry>();
    entry->listener = std::move(listener);
    entry->priority = priority;
    entries.insert(position, std::move(entry));
}

NativeListenerPtr NativeEventDispatcher::addEventListener(std::string_view type,
                                                          NativeListener::Function fn,
                                                          int priority) {
    auto listener = std::make_shared<NativeListener>(std::move(fn));
    addEventListener(type, listener, priority);
    return listener;
}

void NativeEventDispatcher::removeEventListener(std::string_view type,
                                                const NativeListenerPtr& listener) {
    const auto it = mListeners.find(type);
    if (it == mListeners.end()) return;
    EntryList& entries = it->second;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return entry->listener == listener;
    });
    if (found == entries.end()) return;
    (*found)->removed = true;
    entries.erase(found);
}

void NativeEventDispatcher::removeEventListeners(std::string_view type) {
    const auto it = mListeners.find(type);
    if (it == mListeners.end()) return;
    for (auto& entry : it->second) entry->removed = true;
    // The emptied list stays in the map under its type; lookups treat it like an absent one.
    it->second.clear();
}

void NativeEventDispatcher::removeAllEventListeners() {
    for (auto& [type, entries] : mListeners) {
        for (auto& entry : entries) entry->removed = true;
        entries.clear();
    }
}

bool NativeEventDispatcher::hasEventListener(std::string_view type) const {
    return listenerCount(type) > 0;
}

std::size_t NativeEventDispatcher::listenerCount(std::string_view type) const {
    const auto it = mListeners.find(type);
    return it == mListeners.end() ? 0 : it->second.size();
}

bool NativeEventDispatcher::dispatchEvent(NativeEvent& event) {
    const auto it = mListeners.find(event.type());
    if (it == mListeners.end() || it->second.empty()) return !event.isDefaultPrevented();

    auto& pool = snapshotPool<EntryList>();
    EntryList snapshot;
    // The list is moved out of the pool, so a dispatch started by a listener cannot pick up the
    // one in use here.
    if (!pool.empty()) {
        snapshot = std::move(pool.back());
        pool.pop_back();
    }
    // Once listeners run, `it` and mListeners may be gone, so the loop works from this copy and
    // from locals.
    snapshot.assign(it->second.begin(), it->second.end());

    // Keeps the flag itself alive in case a listener destroys this object.
    const std::shared_ptr<bool> alive = mAlive;
    // Put back after the loop: when a listener dispatches the same event on another object, the
    // outer listeners still see their own target afterwards.
    NativeEventDispatcher* const previousTarget = event.mTarget;
    event.mTarget = this;
    // Lets an event stopped in an earlier dispatch be sent again. A prevented default is not
    // reset.
    event.mStopped = false;
    for (const auto& entry : snapshot) {
        if (!*alive || event.mStopped) break;
        if (entry->removed) continue;
        // The entry keeps its listener alive while it runs, even if it
        // removes itself.
        const NativeListenerPtr listener = entry->listener;
        // Catching here also ensures that the target is restored and the list returned to the pool
        // below.
        try {
            (*listener)(event);
        } catch (...) {
            UncaughtErrors::reportCurrent("listener of \"" + event.type() + "\"");
        }
    }
    event.mTarget = previousTarget;

    // Drops the hold on entries and their listeners but keeps the capacity, which is what the pool
    // is there to reuse.
    snapshot.clear();
    pool.push_back(std::move(snapshot));
    return !event.isDefaultPrevented();
}

}  // namespace platform

