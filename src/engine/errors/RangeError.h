#pragma once

#include "engine/errors/Error.h"

#include <string>

namespace engine {

// An index or count outside its range.
class RangeError : public Error {
public:
    explicit RangeError(const std::string& message = "", int id = 0) : Error(message, id) {}
};

}  // namespace engine
