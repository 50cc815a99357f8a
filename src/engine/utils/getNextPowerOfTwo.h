#pragma once

#include <cstdint>

namespace engine {

// The number itself when it is a positive power of two, otherwise the
// smallest power of two above it; 1 for numbers below 1. Used for texture
// sizes. Throws ArgumentError "Number too large for a power of two: <number>"
// above 2^30, where the next power of two would not fit in 32 bits.
[[nodiscard]] std::int32_t getNextPowerOfTwo(std::int32_t number);

}  // namespace engine
