/*
 * Rounds an integer up to a power of two by doubling from 1.
 */
#include "engine/utils/getNextPowerOfTwo.h"

#include "engine/errors/ArgumentError.h"

#include <string>

namespace engine {

std::int32_t getNextPowerOfTwo(std::int32_t number) {
    constexpr std::int32_t LARGEST = std::int32_t{1} << 30;
    if (number > LARGEST) {
        throw ArgumentError("Number too large for a power of two: " + std::to_string(number));
    }
    // A power of two has a single set bit: 64 & 63 is 0, 65 & 64 is 64.
    if (number > 0 && (number & (number - 1)) == 0) return number;

    std::int32_t result = 1;
    while (result < number) result *= 2;
    return result;
}

}  // namespace engine
