#pragma once

#include <cmath>
#include <cstdint>

namespace game {

// The runtime's integer conversion of a number: truncation towards zero, then
// wrapped into 32 bits (so int(-0.5) is 0, int(2^32 + 5) is 5); not-a-number
// and infinities give 0. A plain static_cast would be undefined behaviour for
// values outside the int range, and the game feeds it whatever an element or a
// level document holds.
[[nodiscard]] inline std::int32_t toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated >= -2147483648.0 && truncated < 2147483648.0) return static_cast<std::int32_t>(truncated);
    double wrapped = std::fmod(truncated, 4294967296.0);  // exact for integral doubles
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

// The runtime's unsigned conversion (uint fields such as colours and flux):
// the same wrapping, read as unsigned.
[[nodiscard]] inline std::uint32_t toUint32(double value) {
    return static_cast<std::uint32_t>(toInt32(value));
}

}  // namespace game
