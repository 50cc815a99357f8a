#pragma once

#include "engine/events/Event.h"

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// A listener with identity. std::function has no equality, so the handle
// (a shared_ptr to this object) is what add and remove compare: keep the
// handle you added and pass the same one to removeEventListener.
//
// The callable may take no parameter, the event (as Event& or as a reference
// to a derived event kind), or the event and the event's data (const
// std::any&); the dispatcher calls it accordingly.
class EventListener {
public:
    using Callback = std::function<void(Event&)>;

    explicit EventListener(Callback callback) : mCallback(std::move(callback)) {}
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    void operator()(Event& event) const { mCallback(event); }

private:
    Callback mCallback;
};

using EventListenerPtr = std::shared_ptr<EventListener>;

namespace detail {

template <typename F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};

template <typename R, typename... A>
struct CallableTraits<R (*)(A...)> {
    using Args = std::tuple<A...>;
    static constexpr std::size_t ARITY = sizeof...(A);
};
template <typename R, typename... A>
struct CallableTraits<R(A...)> : CallableTraits<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableTraits<R (C::*)(A...)> : CallableTraits<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableTraits<R (C::*)(A...) const> : CallableTraits<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableTraits<R (C::*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct CallableTraits<R (C::*)(A...) const noexcept> : CallableTraits<R (*)(A...)> {};

}  // namespace detail

// Wraps a callable of zero, one or two parameters into a listener handle.
// A callable taking a derived event kind (TouchEvent&, EnterFrameEvent&) is
// called with the event cast to that kind; it must only be added for types
// whose events are of that kind.
template <typename F>
EventListenerPtr makeListener(F&& callable) {
    using Fn = std::decay_t<F>;
    using Traits = detail::CallableTraits<Fn>;
    if constexpr (Traits::ARITY == 0) {
        return std::make_shared<EventListener>(
            [f = Fn(std::forward<F>(callable))](Event&) mutable { f(); });
    } else {
        using EventRef = std::tuple_element_t<0, typename Traits::Args>;
        using EventType = std::remove_cvref_t<EventRef>;
        static_assert(std::is_base_of_v<Event, EventType>, "a listener's first parameter is an event");
        if constexpr (Traits::ARITY == 1) {
            return std::make_shared<EventListener>([f = Fn(std::forward<F>(callable))](Event& e) mutable {
                f(static_cast<EventType&>(e));
            });
        } else {
            static_assert(Traits::ARITY == 2, "a listener takes at most the event and its data");
            return std::make_shared<EventListener>([f = Fn(std::forward<F>(callable))](Event& e) mutable {
                f(static_cast<EventType&>(e), e.data());
            });
        }
    }
}

}  // namespace engine
