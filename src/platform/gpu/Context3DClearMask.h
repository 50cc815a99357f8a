#pragma once

#include <cstdint>

namespace platform {

// Bits of the mask argument of Context3D::clear.
struct Context3DClearMask {
    static constexpr std::uint32_t COLOR = 1;
    static constexpr std::uint32_t DEPTH = 2;
    static constexpr std::uint32_t STENCIL = 4;
    static constexpr std::uint32_t ALL = 7;
};

}  // namespace platform
