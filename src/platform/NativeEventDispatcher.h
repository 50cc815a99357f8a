#pragma once

#include "platform/NativeListener.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NativeEvent;

// Listeners per event type for platform objects.
//
// Order: higher priority first; equal priorities in the order they were added.
// Adding a listener that is already registered for the type does nothing.
// During a dispatch the list is a snapshot: a listener added meanwhile is first
// called by the next dispatch, and a listener removed meanwhile is not called
// any more, even later in the same dispatch (its owner may be gone).
// A listener may stop the event for all that follow (stopImmediatePropagation).
// An exception escaping a listener is logged and the next listener runs.
// A listener may destroy the dispatcher itself; the dispatch then ends.
class NativeEventDispatcher {
public:
    NativeEventDispatcher();
    virtual ~NativeEventDispatcher();
    NativeEventDispatcher(const NativeEventDispatcher&) = delete;
    NativeEventDispatcher& operator=(const NativeEventDispatcher&) = delete;

    void addEventListener(std::string_view type, NativeListenerPtr listener, int priority = 0);
    // Wraps fn in a new listener and returns its handle (needed to remove it).
    NativeListenerPtr addEventListener(std::string_view type, NativeListener::Function fn,
                                       int priority = 0);
    void removeEventListener(std::string_view type, const NativeListenerPtr& listener);
    void removeEventListeners(std::string_view type);
    void removeAllEventListeners();
    [[nodiscard]] bool hasEventListener(std::string_view type) const;
    [[nodiscard]] std::size_t listenerCount(std::string_view type) const;

    // Delivers the event to this object's listeners of its type. Returns false
    // when a listener prevented its default action.
    bool dispatchEvent(NativeEvent& event);

private:
    struct Entry {
        NativeListenerPtr listener;
        int priority = 0;
        bool removed = false;
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;

    std::map<std::string, EntryList, std::less<>> mListeners;
    std::shared_ptr<bool> mAlive;  // false once destroyed; watched by dispatches
};

}  // namespace platform
