#pragma once

#include "engine/errors/Error.h"

#include <string>

namespace engine {

// An abstract class, or a class of static members only, was instantiated.
class AbstractClassError : public Error {
public:
    explicit AbstractClassError(const std::string& message = "Cannot instantiate abstract class",
                                int id = 0)
        : Error(message, id) {}
};

}  // namespace engine
