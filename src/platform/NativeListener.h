#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace platform {

class NativeEvent;

// A listener with identity: std::function has no equality, so the handle is
// what add and remove match on. Keep the shared_ptr to remove the listener.
class NativeListener {
public:
    using Function = std::function<void(NativeEvent&)>;

    explicit NativeListener(Function function) : mFunction(std::move(function)) {}
    NativeListener(const NativeListener&) = delete;
    NativeListener& operator=(const NativeListener&) = delete;

    void operator()(NativeEvent& event) const {
        if (mFunction) mFunction(event);
    }

private:
    Function mFunction;
};

using NativeListenerPtr = std::shared_ptr<NativeListener>;

}  // namespace platform
