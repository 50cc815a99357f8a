#pragma once

namespace platform {

// Render mode names for Stage3D::requestContext3D. Both run on the same
// OpenGL ES 2.0 driver here.
struct Context3DRenderMode {
    static constexpr const char* AUTO = "auto";
    static constexpr const char* SOFTWARE = "software";
};

}  // namespace platform
