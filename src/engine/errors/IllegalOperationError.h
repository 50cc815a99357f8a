#pragma once

#include "engine/errors/Error.h"

#include <string>

namespace engine {

// An operation that is not allowed in the object's current state.
class IllegalOperationError : public Error {
public:
    explicit IllegalOperationError(const std::string& message = "", int id = 0) : Error(message, id) {}
};

}  // namespace engine
