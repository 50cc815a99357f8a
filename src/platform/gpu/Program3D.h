#pragma once

#include "platform/gpu/GpuHandle.h"

#include <cstdint>
#include <span>

namespace platform {

// A GPU program made by Context3D::createProgram. upload() takes a vertex and
// a fragment program of shader bytecode, translates them to GLSL ES, compiles
// and links them. Move-only; a moved-from or disposed program holds id 0.
class Program3D {
public:
    Program3D() = default;
    ~Program3D();
    Program3D(Program3D&& other) noexcept = default;
    Program3D& operator=(Program3D&& other) noexcept;
    Program3D(const Program3D&) = delete;
    Program3D& operator=(const Program3D&) = delete;

    // GpuError for bytecode the layer cannot run (with the reason), for a
    // driver that rejects the generated shaders (the driver's log and the GLSL
    // with line numbers), and on a disposed program or context. A failed
    // upload leaves the program without code: drawing with it is refused.
    void upload(std::span<const std::uint8_t> vertexProgram, std::span<const std::uint8_t> fragmentProgram);
    // Releases the GPU program; safe to call twice.
    void dispose();

    [[nodiscard]] unsigned id() const { return mHandle.id(); }

private:
    friend class Context3D;
    explicit Program3D(GpuHandle handle) : mHandle(std::move(handle)) {}

    GpuHandle mHandle;
};

}  // namespace platform
