#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Errors that escape a listener, a timer callback or a frame handler do not end
// the program: they are written to the debug log and the loop that called the
// handler goes on with the next one. They are counted, and the first line is
// kept, so that a headless run can end with a failure that names it.
class UncaughtErrors {
public:
    UncaughtErrors() = delete;

    // Runs fn; an exception escaping it is logged with `where` (a short phrase
    // such as "timer callback") and swallowed. Returns false when fn threw.
    template <typename Fn>
    static bool guard(std::string_view where, Fn&& fn) noexcept {
        try {
            std::forward<Fn>(fn)();
            return true;
        } catch (...) {
            reportCurrent(where);
            return false;
        }
    }

    // Logs the exception being handled; call only from inside a catch block.
    static void reportCurrent(std::string_view where) noexcept;

    // How many errors were reported since start or the last resetCount().
    [[nodiscard]] static std::size_t count();
    // The log line of the first of them ("Uncaught error in <where>: <what>"),
    // empty while there is none.
    [[nodiscard]] static const std::string& first();
    // Forgets the count and the first line.
    static void resetCount();
};

}  // namespace platform
