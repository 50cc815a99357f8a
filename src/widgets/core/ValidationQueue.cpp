/*
 * Collects objects that need validation and validates them once per frame, driven by the engine's
 * juggler. addControl() puts the queue into the juggler on demand, and advanceTime() sorts the
 * waiting objects by depth and works through them from the front. Objects queued during a pass
 * either join it at their depth or wait in mDelayedQueue for the next one. Objects and engine are
 * held weakly, so being queued keeps nothing alive. The delayed queue is empty between passes.
 */
#include "widgets/core/ValidationQueue.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "widgets/core/IValidating.h"

#include <algorithm>
#include <utility>

namespace widgets {

namespace {

struct QueueEntry {
    engine::Engine* engine;
    std::weak_ptr<engine::EventDispatcher> owner;  // tells a live engine from a gone one at the same address
    std::shared_ptr<ValidationQueue> queue;
};

std::vector<QueueEntry>& queues() {
    static std::vector<QueueEntry> entries;
    return entries;
}

}  // namespace

std::shared_ptr<ValidationQueue> ValidationQueue::forEngine(engine::Engine* engine) {
    if (!engine) return nullptr;
    std::vector<QueueEntry>& entries = queues();
    // Entries of engines that are gone are dropped: the map does not keep engines alive.
    std::erase_if(entries, [](const QueueEntry& entry) { return entry.owner.expired(); });
    // Comparing bare addresses is enough here, because entries whose engine has died were removed
    // above.
    for (const QueueEntry& entry : entries) {
        if (entry.engine == engine) return entry.queue;
    }
    auto queue = std::make_shared<ValidationQueue>(engine);
    entries.push_back({engine, engine->weak_from_this(), queue});
    return queue;
}

ValidationQueue::ValidationQueue(engine::Engine* engine)
    : mEngine(engine ? engine->weak_from_this() : std::weak_ptr<engine::EventDispatcher>()), mEngineAddress(engine) {}

// Gives null after dispose() as well as after the engine's death, so callers need one check for
// both.
engine::Engine* ValidationQueue::liveEngine() const {
    if (!mEngineAddress || mEngine.expired()) return nullptr;
    return mEngineAddress;
}

namespace {

// Compares ownership rather than addresses, which needs no lock and works for expired entries too.
bool sameObject(const std::weak_ptr<IValidating>& a, const std::shared_ptr<IValidating>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void ValidationQueue::addControl(const std::shared_ptr<IValidating>& control, bool delayIfValidating) {
    if (!control) return;
    if (engine::Engine* engine = liveEngine()) {
        engine::Juggler& juggler = engine->juggler();
        if (!juggler.contains(this)) juggler.add(shared_from_this());
    }
    std::vector<std::weak_ptr<IValidating>>& target =
        mIsValidating && delayIfValidating ? mDelayedQueue : mQueue;
    // Duplicates are looked for in the chosen queue only, so during a pass an object may wait in
    // both.
    if (std::any_of(target.begin(), target.end(), [&](const auto& queued) { return sameObject(queued, control); })) {
        return;
    }

    if (mIsValidating && &target == &mQueue) {
        // Keep the running pass ordered: right after the last object that is not deeper.
        const std::int32_t depth = control->depth();
        auto position = target.end();
        // With depths 2, 3, 5 waiting and a new object of depth 3, the search steps back over 5,
        // stops at 3 and inserts between them. Expired entries are stepped over. An object
        // shallower than all the others lands in front and is validated next.
        while (position != target.begin()) {
            const std::shared_ptr<IValidating> before = std::prev(position)->lock();
            if (before && before->depth() <= depth) break;
            --position;
        }
        target.insert(position, control);
    } else {
        target.push_back(control);
    }
}

void ValidationQueue::advanceTime(double) {
    // A nested call from inside a validation is ignored; the outer loop is already emptying the
    // queue.
    if (mIsValidating) return;
    // Objects that are gone need no validation.
    std::erase_if(mQueue, [](const auto& queued) { return queued.expired(); });
    if (mQueue.empty()) return;
    mIsValidating = true;
    {
        // Sorted by depth through strong references held for the sort only.
        std::vector<std::shared_ptr<IValidating>> live;
        live.reserve(mQueue.size());
        for (const auto& queued : mQueue) {
            if (auto object = queued.lock()) live.push_back(std::move(object));
        }
        // The stable sort keeps objects of equal depth in the order they were queued.
        std::stable_sort(live.begin(), live.end(),
                         [](const auto& a, const auto& b) { return queueSortFunction(*a, *b) < 0; });
        mQueue.assign(live.begin(), live.end());
    }
    try {
        // The front is read afresh on each turn because validate() may call addControl(), which
        // can insert into this vector and invalidate iterators.
        while (!mQueue.empty()) {
            const std::shared_ptr<IValidating> item = mQueue.front().lock();
            // The entry goes before validate() runs, so an object that invalidates itself again is
            // not taken for a duplicate. The local strong reference keeps it alive meanwhile.
            mQueue.erase(mQueue.begin());
            if (item) item->validate();
        }
    } catch (...) {
        // The objects not validated yet stay queued, and the delayed ones join
        // them: the next frame's pass takes them all.
        for (std::weak_ptr<IValidating>& delayed : mDelayedQueue) {
            const std::shared_ptr<IValidating> object = delayed.lock();
            if (!object) continue;
            if (std::none_of(mQueue.begin(), mQueue.end(), [&](const auto& queued) { return sameObject(queued, object); })) {
                mQueue.push_back(std::move(delayed));
            }
        }
        mDelayedQueue.clear();
        // Left set, the flag would make every later frame return at once. The object that threw
        // has already left the queue and is retried only if it is queued again.
        mIsValidating = false;
        throw;
    }
    // mQueue is empty here, so the swap hands over the delayed objects for the next frame and
    // leaves an empty delayed queue.
    std::swap(mQueue, mDelayedQueue);
    mIsValidating = false;
}

void ValidationQueue::dispose() {
    // The juggler is reached through the engine fields, so this has to precede clearing them.
    // Afterwards addControl() finds no engine and does not rejoin the juggler.
    if (engine::Engine* engine = liveEngine()) engine->juggler().remove(this);
    mEngine.reset();
    mEngineAddress = nullptr;
}

// Depths 1 and 3 give a difference of 2 and so -1: the shallower object comes first. An object off
// the stage has depth -1 and precedes those on it.
int ValidationQueue::queueSortFunction(const IValidating& a, const IValidating& b) {
    const std::int32_t difference = b.depth() - a.depth();
    if (difference > 0) return -1;
    if (difference < 0) return 1;
    return 0;
}

}  // namespace widgets
