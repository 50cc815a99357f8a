#pragma once

#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// Listeners per event type and synchronous dispatch, with bubbling along the
// display tree for display objects. Base of every engine object that sends
// notifications.
//
// Lists are copy-on-remove: removing a listener stores a new list under the
// type, so a dispatch in progress keeps walking the list it started with and
// never sees a changed vector. Adding appends, but a dispatch only walks up
// to the length it took at its start.
class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    virtual void addEventListener(std::string_view type, const EventListenerPtr& listener);
    virtual void removeEventListener(std::string_view type, const EventListenerPtr& listener);
    // An empty type removes every listener of every type.
    virtual void removeEventListeners(std::string_view type = {});
    virtual void dispatchEvent(Event& event);
    // Dispatches a pooled plain event, only when someone can receive it.
    void dispatchEventWith(std::string_view type, bool bubbles = false, std::any data = {});
    [[nodiscard]] bool hasEventListener(std::string_view type) const;

    // engine-internal: calls this object's own listeners; true when
    // propagation is to stop.
    virtual bool invokeEvent(Event& event);
    // engine-internal: delivery along the parent chain.
    virtual void bubbleEvent(Event& event);

    // Number of spare bubble chains in the shared pool.
    [[nodiscard]] static std::size_t bubbleChainPoolSize() { return sBubbleChains.size(); }

protected:
    // Bubbling hooks: display objects answer true and their parent.
    [[nodiscard]] virtual bool isDisplayObject() const { return false; }
    [[nodiscard]] virtual EventDispatcher* bubbleParent() const { return nullptr; }

    // True when the type has an entry, even an empty list (dispatchEvent's gate).
    [[nodiscard]] bool hasListenerEntry(std::string_view type) const;

private:
    using ListenerList = std::vector<EventListenerPtr>;

    struct TypeHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ListenerMap =
        std::unordered_map<std::string, std::shared_ptr<ListenerList>, TypeHash, std::equal_to<>>;

    // One member of a bubble chain; `keep` holds shared-owned dispatchers
    // alive while listeners run (null for objects not owned by a shared_ptr).
    struct ChainLink {
        EventDispatcher* dispatcher;
        std::shared_ptr<EventDispatcher> keep;
    };
    using BubbleChain = std::vector<ChainLink>;

    std::unique_ptr<ListenerMap> mEventListeners;  // absent until the first listener

    static std::vector<BubbleChain> sBubbleChains;  // spare chains, used as a stack
};

}  // namespace engine
