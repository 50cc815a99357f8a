/*
 * Owns one vertex buffer on the GPU and sends vertex data to it through its context. Uploads in
 * doubles are narrowed and then take the float path, where the context is checked. Moving passes
 * ownership on and leaves the source with zero counts, so just one object releases the buffer.
 */
#include "platform/gpu/VertexBuffer3D.h"

#include "platform/gpu/Context3D.h"
#include "platform/gpu/GpuError.h"

#include <utility>
#include <vector>

namespace platform {

VertexBuffer3D::VertexBuffer3D(GpuHandle handle, int numVertices, int data32PerVertex)
    : mHandle(std::move(handle)), mNumVertices(numVertices), mData32PerVertex(data32PerVertex) {}

VertexBuffer3D::~VertexBuffer3D() { dispose(); }

VertexBuffer3D::VertexBuffer3D(VertexBuffer3D&& other) noexcept
    : mHandle(std::move(other.mHandle)), mNumVertices(other.mNumVertices), mData32PerVertex(other.mData32PerVertex) {
    other.mNumVertices = 0;
    other.mData32PerVertex = 0;
}

VertexBuffer3D& VertexBuffer3D::operator=(VertexBuffer3D&& other) noexcept {
    if (this != &other) {
        // Releases this object's own buffer while its id is still known.
        dispose();
        mHandle = std::move(other.mHandle);
        mNumVertices = std::exchange(other.mNumVertices, 0);
        mData32PerVertex = std::exchange(other.mData32PerVertex, 0);
    }
    return *this;
}

void VertexBuffer3D::uploadFromVector(std::span<const float> data, int startVertex, int numVertices) {
    // Holding the shared pointer keeps the context alive for the whole upload.
    const auto context = mHandle.liveContext();
    if (!context) throw GpuError("VertexBuffer3D.uploadFromVector: the buffer or its context is disposed");
    context->uploadVertexData(mHandle.id(), data, startVertex, numVertices);
}

void VertexBuffer3D::uploadFromVector(std::span<const double> data, int startVertex, int numVertices) {
    // Converts the whole span, even values beyond those numVertices calls for, so the context can
    // still compare the full length with the range.
    const std::vector<float> converted(data.begin(), data.end());
    uploadFromVector(std::span<const float>(converted), startVertex, numVertices);
}

void VertexBuffer3D::dispose() {
    // Skipped once the context is gone; the handle is reset either way.
    if (const auto context = mHandle.liveContext()) context->releaseVertexBuffer(mHandle.id());
    mHandle.reset();
}

}  // namespace platform
