#pragma once

#include "platform/gpu/GpuHandle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// 16-bit triangle indices on the GPU, made by Context3D::createIndexBuffer.
// A copy stays on the CPU so draws can be checked against the vertex buffers
// (an index past the end of a vertex buffer reads outside it on GLES2).
// Move-only; a moved-from or disposed buffer holds id 0.
class IndexBuffer3D {
public:
    IndexBuffer3D() = default;
    ~IndexBuffer3D();
    IndexBuffer3D(IndexBuffer3D&& other) noexcept;
    IndexBuffer3D& operator=(IndexBuffer3D&& other) noexcept;
    IndexBuffer3D(const IndexBuffer3D&) = delete;
    IndexBuffer3D& operator=(const IndexBuffer3D&) = delete;

    // Writes count indices from startOffset on, taken from the start of data.
    // GpuError when the range leaves the buffer, data is short, or (32-bit
    // form) an index does not fit in 16 bits.
    void uploadFromVector(std::span<const std::uint16_t> data, int startOffset, int count);
    void uploadFromVector(std::span<const std::uint32_t> data, int startOffset, int count);
    void dispose();

    [[nodiscard]] unsigned id() const { return mHandle.id(); }
    [[nodiscard]] int numIndices() const { return static_cast<int>(mIndices.size()); }

private:
    friend class Context3D;
    IndexBuffer3D(GpuHandle handle, int numIndices);

    GpuHandle mHandle;
    std::vector<std::uint16_t> mIndices;  // what the GPU holds
    std::uint16_t mMaxIndex = 0;          // largest index in mIndices
};

}  // namespace platform
