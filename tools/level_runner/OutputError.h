#pragma once

#include <stdexcept>

namespace level_runner {

// A picture or a script the run made that could not be written (a full
// disk, /dev/full); nothing cut off is left behind and the tool exits with 1.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace level_runner
