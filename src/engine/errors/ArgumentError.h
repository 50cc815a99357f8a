#pragma once

#include "engine/errors/Error.h"

#include <string>

namespace engine {

// A bad argument value.
class ArgumentError : public Error {
public:
    explicit ArgumentError(const std::string& message = "", int id = 0) : Error(message, id) {}
};

}  // namespace engine
