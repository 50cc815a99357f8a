#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace platform {

// The debug log. Every call writes exactly one line; by default the line goes
// to standard error. Tests install a sink to read what was logged.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    Log() = delete;

    // Writes one line (a trailing newline is added; the text is not split).
    static void write(std::string_view line);
    // Replaces the destination of every later line; an empty sink restores
    // standard error.
    static void setSink(Sink sink);
    static void resetSink();
};

// Debug trace: the arguments are written with their stream formatting,
// separated by one space, as one line of the debug log.
template <typename... Args>
void trace(const Args&... args) {
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " ") << args, first = false), ...);
    Log::write(out.str());
}

}  // namespace platform
