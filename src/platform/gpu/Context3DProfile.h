#pragma once

namespace platform {

// Profile names for Stage3D::requestContext3D. The OpenGL ES 2.0 layer serves
// the three baseline profiles; the standard ones end in an "error" event.
struct Context3DProfile {
    static constexpr const char* BASELINE_CONSTRAINED = "baselineConstrained";
    static constexpr const char* BASELINE = "baseline";
    static constexpr const char* BASELINE_EXTENDED = "baselineExtended";
    static constexpr const char* STANDARD_CONSTRAINED = "standardConstrained";
    static constexpr const char* STANDARD = "standard";
    static constexpr const char* STANDARD_EXTENDED = "standardExtended";
};

}  // namespace platform
