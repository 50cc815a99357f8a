#pragma once

#include "engine/errors/Error.h"

#include <string>

namespace engine {

// An abstract operation was called on a class that does not implement it.
class AbstractMethodError : public Error {
public:
    explicit AbstractMethodError(
        const std::string& message = "Method needs to be implemented in subclass", int id = 0)
        : Error(message, id) {}
};

}  // namespace engine
