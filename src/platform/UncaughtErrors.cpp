#include "platform/UncaughtErrors.h"

#include "platform/Log.h"

#include <exception>
#include <string>

namespace platform {

namespace {

std::size_t sCount = 0;
std::string sFirst;  // the first report's log line since the last reset

}  // namespace

void UncaughtErrors::reportCurrent(std::string_view where) noexcept {
    ++sCount;
    try {
        std::string message = "Uncaught error in " + std::string(where) + ": ";
        try {
            throw;
        } catch (const std::exception& error) {
            message += error.what();
        } catch (...) {
            message += "unknown exception";
        }
        if (sFirst.empty()) sFirst = message;
        Log::write(message);
    } catch (...) {
        // Logging itself failed (out of memory, a throwing sink): nothing
        // sensible is left to do, and the loop must go on.
    }
}

std::size_t UncaughtErrors::count() { return sCount; }

const std::string& UncaughtErrors::first() { return sFirst; }

void UncaughtErrors::resetCount() {
    sCount = 0;
    sFirst.clear();
}

}  // namespace platform
