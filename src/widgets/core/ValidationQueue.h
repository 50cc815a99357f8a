#pragma once

#include "engine/animation/IAnimatable.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class Engine;
class EventDispatcher;
}  // namespace engine

namespace widgets {

class IValidating;

// Validates the queued invalid objects once per frame, nearest to the stage
// first, from the juggler of its engine (one queue per engine object, made
// by forEngine). The juggler runs after touch processing and the stage's
// enter-frame broadcast and before rendering, so changes made in those
// handlers are validated in the same frame, before drawing.
//
// Re-entrance: a validate() that queues objects does not start a nested
// pass; objects queued without delay join the running pass in depth order,
// those queued with delay wait for the next frame's pass.
//
// The queue only finds its objects (weak references): the display list keeps
// them alive, and one that is gone before its pass is skipped. (An object
// holds its queue, so strong references both ways would keep both, and the
// object's texture and GPU context, for ever.) An exception
// from a validate() leaves the pass: the queue keeps the objects not yet
// validated (and the delayed ones) for the next frame's pass, so one failing
// object does not stop all later validation, and the error goes on to the
// caller.
class ValidationQueue : public engine::IAnimatable, public std::enable_shared_from_this<ValidationQueue> {
public:
    // Null for null; else the engine's queue, made on first request. The
    // queue does not keep its engine alive.
    [[nodiscard]] static std::shared_ptr<ValidationQueue> forEngine(engine::Engine* engine);

    // Make it with std::make_shared (it adds itself to the juggler).
    explicit ValidationQueue(engine::Engine* engine);
    ValidationQueue(const ValidationQueue&) = delete;
    ValidationQueue& operator=(const ValidationQueue&) = delete;

    [[nodiscard]] bool isValidating() const { return mIsValidating; }
    // Queues the object for validation (see the class comment for a call
    // made during a pass). An object already in the target list stays where it is.
    void addControl(const std::shared_ptr<IValidating>& control, bool delayIfValidating = false);
    // A pass; the time (seconds) is not used.
    void advanceTime(double time) override;
    // Leaves the engine's juggler and forgets the engine.
    void dispose();

    // Objects waiting for the next pass (main list) and for the one after a
    // running pass (delayed list).
    [[nodiscard]] std::size_t numQueued() const { return mQueue.size(); }
    [[nodiscard]] std::size_t numDelayed() const { return mDelayedQueue.size(); }

protected:
    // Ascending depth: -1 when b is deeper than a, 1 when shallower, 0 when equal.
    [[nodiscard]] static int queueSortFunction(const IValidating& a, const IValidating& b);

private:
    [[nodiscard]] engine::Engine* liveEngine() const;

    std::weak_ptr<engine::EventDispatcher> mEngine;
    engine::Engine* mEngineAddress;  // identity for juggler look-ups; valid only while mEngine lives
    bool mIsValidating = false;
    std::vector<std::weak_ptr<IValidating>> mDelayedQueue;
    std::vector<std::weak_ptr<IValidating>> mQueue;
};

}  // namespace widgets
