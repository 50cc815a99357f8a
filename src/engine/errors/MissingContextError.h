#pragma once

#include "engine/errors/Error.h"

#include <string>

namespace engine {

// An operation needs the GPU context while the engine has none.
class MissingContextError : public Error {
public:
    explicit MissingContextError(const std::string& message = "Engine context is missing", int id = 0)
        : Error(message, id) {}
};

}  // namespace engine
