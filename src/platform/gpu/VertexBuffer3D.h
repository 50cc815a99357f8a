#pragma once

#include "platform/gpu/GpuHandle.h"

#include <span>

namespace platform {

// Vertex data on the GPU: numVertices vertices of data32PerVertex 32-bit
// floats each, made by Context3D::createVertexBuffer. Move-only; a moved-from
// or disposed buffer holds id 0.
class VertexBuffer3D {
public:
    VertexBuffer3D() = default;
    ~VertexBuffer3D();
    VertexBuffer3D(VertexBuffer3D&& other) noexcept;
    VertexBuffer3D& operator=(VertexBuffer3D&& other) noexcept;
    VertexBuffer3D(const VertexBuffer3D&) = delete;
    VertexBuffer3D& operator=(const VertexBuffer3D&) = delete;

    // Writes numVertices vertices from startVertex on, taken from the start of
    // data (numVertices × data32PerVertex values; doubles are stored as
    // floats). GpuError when the range leaves the buffer or data is short.
    void uploadFromVector(std::span<const float> data, int startVertex, int numVertices);
    void uploadFromVector(std::span<const double> data, int startVertex, int numVertices);
    void dispose();

    [[nodiscard]] unsigned id() const { return mHandle.id(); }
    [[nodiscard]] int numVertices() const { return mNumVertices; }
    [[nodiscard]] int data32PerVertex() const { return mData32PerVertex; }

private:
    friend class Context3D;
    VertexBuffer3D(GpuHandle handle, int numVertices, int data32PerVertex);

    GpuHandle mHandle;
    int mNumVertices = 0;
    int mData32PerVertex = 0;
};

}  // namespace platform
