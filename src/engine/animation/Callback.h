#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// The argument values stored with a callback (tweens, delayed calls).
using CallbackArgs = std::vector<std::any>;

// A callable stored with its argument values elsewhere and called with them,
// its result ignored. Made from a callable taking the argument values
// (const CallbackArgs&) or taking nothing.
//
// Copies share the callable, so a copy taken before a call stays valid even
// when the call replaces the stored callback; copying never allocates.
class Callback {
public:
    using Function = std::function<void(const CallbackArgs&)>;

    Callback() = default;
    Callback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): a null callback

    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> &&
                 !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
                 (std::is_invocable_v<std::decay_t<F>&, const CallbackArgs&> ||
                  std::is_invocable_v<std::decay_t<F>&>))
    Callback(F&& callable)  // NOLINT(google-explicit-constructor): callables convert like std::function
        : mFunction(std::make_shared<const Function>(wrap(std::forward<F>(callable)))) {}

    // Does nothing when empty.
    void operator()(const CallbackArgs& args) const {
        if (mFunction) (*mFunction)(args);
    }
    void operator()() const { (*this)(CallbackArgs{}); }

    explicit operator bool() const { return mFunction != nullptr; }

private:
    template <typename F>
    static Function wrap(F&& callable) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&, const CallbackArgs&>) {
            return Function(std::forward<F>(callable));
        } else {
            return [f = Fn(std::forward<F>(callable))](const CallbackArgs&) mutable { f(); };
        }
    }

    std::shared_ptr<const Function> mFunction;
};

}  // namespace engine
