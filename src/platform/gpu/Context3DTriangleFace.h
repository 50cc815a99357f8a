#pragma once

namespace platform {

// Culling names for Context3D::setCulling. Front faces wind clockwise on the
// target as seen with y growing downwards.
struct Context3DTriangleFace {
    static constexpr const char* NONE = "none";
    static constexpr const char* FRONT = "front";
    static constexpr const char* BACK = "back";
    static constexpr const char* FRONT_AND_BACK = "frontAndBack";
};

}  // namespace platform
