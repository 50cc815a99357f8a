#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A fault of the GPU layer: bytecode it cannot run, a shader the driver
// rejects, a resource it cannot create. The text says what and where.
class GpuError : public std::runtime_error {
public:
    explicit GpuError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
