#pragma once

namespace widgets {

// What every engine event dispatcher offers (addEventListener,
// removeEventListener, removeEventListeners, dispatchEvent,
// dispatchEventWith, hasEventListener). A marker only: objects implementing
// it are engine event dispatchers and use those operations directly.
class IWidgetEventDispatcher {
public:
    virtual ~IWidgetEventDispatcher() = default;
};

}  // namespace widgets
