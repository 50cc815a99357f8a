/*
 * Makes events reusable: fromPool() takes one from a static pool, or creates one when it is empty,
 * and toPool() takes it back.
 */
#include "engine/events/Event.h"

#include "engine/utils/formatString.h"

namespace engine {

std::vector<std::unique_ptr<Event>> Event::sEventPool;

Event::Event(std::string_view type, bool bubbles, std::any data)
    : mType(type), mBubbles(bubbles), mData(std::move(data)) {}

std::string Event::toString() const {
    return formatString(R"([{0} type="{1}" bubbles={2}])", className(), mType, mBubbles);
}

Event& Event::reset(std::string_view type, bool bubbles, std::any data) {
    mType.assign(type);
    mBubbles = bubbles;
    mData = std::move(data);
    mTarget = nullptr;
    mCurrentTarget = nullptr;
    mStopsPropagation = false;
    mStopsImmediatePropagation = false;
    return *this;
}

std::unique_ptr<Event> Event::fromPool(std::string_view type, bool bubbles, std::any data) {
    if (sEventPool.empty()) return std::make_unique<Event>(type, bubbles, std::move(data));
    // Taken from the end, so no other pooled event has to shift.
    std::unique_ptr<Event> event = std::move(sEventPool.back());
    sEventPool.pop_back();
    event->reset(type, bubbles, std::move(data));
    return event;
}

void Event::toPool(std::unique_ptr<Event> event) {
    if (!event) return;
    // Cleared on return so that a waiting event holds on to no data or target; type and flags stay
    // until reset() overwrites them in fromPool().
    event->mData.reset();
    event->mTarget = nullptr;
    event->mCurrentTarget = nullptr;
    sEventPool.push_back(std::move(event));
}

}  // namespace engine
