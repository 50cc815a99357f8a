#pragma once

namespace platform {

// Blend factor names for Context3D::setBlendFactors. The result of a draw is
// source × source factor + destination × destination factor.
struct Context3DBlendFactor {
    static constexpr const char* ONE = "one";
    static constexpr const char* ZERO = "zero";
    static constexpr const char* SOURCE_ALPHA = "sourceAlpha";
    static constexpr const char* SOURCE_COLOR = "sourceColor";
    static constexpr const char* ONE_MINUS_SOURCE_ALPHA = "oneMinusSourceAlpha";
    static constexpr const char* ONE_MINUS_SOURCE_COLOR = "oneMinusSourceColor";
    static constexpr const char* DESTINATION_ALPHA = "destinationAlpha";
    static constexpr const char* DESTINATION_COLOR = "destinationColor";
    static constexpr const char* ONE_MINUS_DESTINATION_ALPHA = "oneMinusDestinationAlpha";
    static constexpr const char* ONE_MINUS_DESTINATION_COLOR = "oneMinusDestinationColor";
};

}  // namespace platform
