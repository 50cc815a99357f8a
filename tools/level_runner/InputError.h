#pragma once

#include <stdexcept>

namespace level_runner {

// A level document or a solution that cannot be used; the tool exits with 2.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace level_runner
