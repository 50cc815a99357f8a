#pragma once

namespace platform {

// Which register file Context3D::setProgramConstantsFrom* writes.
struct Context3DProgramType {
    static constexpr const char* VERTEX = "vertex";
    static constexpr const char* FRAGMENT = "fragment";
};

}  // namespace platform
