#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A failure of a platform service that the caller can report or recover from:
// a missing embedded asset, an image that does not decode, a window that
// cannot be opened. The text says what failed and why.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
