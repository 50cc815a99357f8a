#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A number to a 32-bit integer: truncation towards zero, then wrapped into
// 32 bits (modulo 2^32); not-a-number and infinities give 0. A plain
// static_cast is undefined for values outside the int range, and layout
// arithmetic on huge boxes (2147483647 for an auto-sized side) reaches them.
[[nodiscard]] inline std::int32_t toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated >= -2147483648.0 && truncated < 2147483648.0) return static_cast<std::int32_t>(truncated);
    double wrapped = std::fmod(truncated, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

}  // namespace engine
