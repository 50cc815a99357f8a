#include "engine/events/EventDispatcher.h"

#include <utility>

namespace engine {

std::vector<EventDispatcher::BubbleChain> EventDispatcher::sBubbleChains;

void EventDispatcher::addEventListener(std::string_view type, const EventListenerPtr& listener) {
    if (!listener) return;
    if (!mEventListeners) mEventListeners = std::make_unique<ListenerMap>();
    auto it = mEventListeners->find(type);
    if (it == mEventListeners->end()) {
        mEventListeners->emplace(std::string(type), std::make_shared<ListenerList>(1, listener));
        return;
    }
    ListenerList& list = *it->second;
    for (const EventListenerPtr& existing : list)
        if (existing == listener) return;
    if (it->second.use_count() == 1) {
        list.push_back(listener);  // nobody is walking this list
    } else {
        // A dispatch walks this list: it must not reallocate under it.
        auto grown = std::make_shared<ListenerList>(list);
        grown->push_back(listener);
        it->second = std::move(grown);
    }
}

void EventDispatcher::removeEventListener(std::string_view type, const EventListenerPtr& listener) {
    if (!mEventListeners) return;
    auto it = mEventListeners->find(type);
    if (it == mEventListeners->end()) return;
    auto remaining = std::make_shared<ListenerList>();
    remaining->reserve(it->second->size());
    for (const EventListenerPtr& existing : *it->second)
        if (existing != listener) remaining->push_back(existing);
    it->second = std::move(remaining);  // the type stays present, even with an empty list
}

void EventDispatcher::removeEventListeners(std::string_view type) {
    if (!type.empty() && mEventListeners) {
        auto it = mEventListeners->find(type);
        if (it != mEventListeners->end()) mEventListeners->erase(it);
    } else {
        mEventListeners.reset();
    }
}

bool EventDispatcher::hasListenerEntry(std::string_view type) const {
    return mEventListeners && mEventListeners->find(type) != mEventListeners->end();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
    if (!mEventListeners) return false;
    auto it = mEventListeners->find(type);
    return it != mEventListeners->end() && !it->second->empty();
}

void EventDispatcher::dispatchEvent(Event& event) {
    const bool bubbles = event.bubbles();
    if (!bubbles && !hasListenerEntry(event.type())) return;

    // A listener may drop the last owner of this object; keep it alive.
    std::shared_ptr<EventDispatcher> keep = weak_from_this().lock();
    EventDispatcher* previousTarget = event.target();
    event.setTarget(this);

    if (bubbles && isDisplayObject())
        bubbleEvent(event);
    else
        invokeEvent(event);

    if (previousTarget) event.setTarget(previousTarget);
}

bool EventDispatcher::invokeEvent(Event& event) {
    if (!mEventListeners) return false;
    auto it = mEventListeners->find(event.type());
    if (it == mEventListeners->end() || it->second->empty()) return false;

    // Hold the list: removals during the walk replace it in the map.
    const std::shared_ptr<const ListenerList> list = it->second;
    const std::size_t count = list->size();
    event.setCurrentTarget(this);
    for (std::size_t i = 0; i < count; ++i) {
        const EventListenerPtr listener = (*list)[i];
        (*listener)(event);
        if (event.stopsImmediatePropagation()) return true;
    }
    return event.stopsPropagation();
}

void EventDispatcher::bubbleEvent(Event& event) {
    BubbleChain chain;
    if (!sBubbleChains.empty()) {
        chain = std::move(sBubbleChains.back());
        sBubbleChains.pop_back();
    }
    // The chain goes back to the pool, emptied, even when a listener throws.
    struct Return {
        BubbleChain& chain;
        ~Return() {
            chain.clear();
            sBubbleChains.push_back(std::move(chain));
        }
    } returnChain{chain};

    // Fixed before any listener runs, so moves in the tree don't redirect it.
    for (EventDispatcher* element = this; element; element = element->bubbleParent())
        chain.push_back({element, element->weak_from_this().lock()});

    for (const ChainLink& link : chain)
        if (link.dispatcher->invokeEvent(event)) break;
}

void EventDispatcher::dispatchEventWith(std::string_view type, bool bubbles, std::any data) {
    if (!bubbles && !hasEventListener(type)) return;
    std::unique_ptr<Event> event = Event::fromPool(type, bubbles, std::move(data));
    // A throwing listener must not lose the pooled event either.
    struct Return {
        std::unique_ptr<Event>& event;
        ~Return() { Event::toPool(std::move(event)); }
    } returnEvent{event};
    dispatchEvent(*event);
}

}  // namespace engine
