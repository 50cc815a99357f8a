#pragma once

#include "engine/utils/toInt32.h"

#include <cstdint>

namespace game {

// A number to a 32-bit integer (engine::toInt32): truncation towards zero,
// wrapped into 32 bits; the game feeds it whatever an element or a level
// document holds.
using engine::toInt32;

// A number to a 32-bit unsigned integer (uint fields such as colours and
// flux): the same truncation and wrapping, read as unsigned.
[[nodiscard]] inline std::uint32_t toUint32(double value) {
    return static_cast<std::uint32_t>(toInt32(value));
}

}  // namespace game
