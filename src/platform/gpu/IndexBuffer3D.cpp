/*
 * Keeps a GPU index buffer and its CPU copy in step. Both upload forms end in the 16-bit one,
 * which checks the range, writes to the GPU, then updates the copy and the largest index.
 * Destruction and move assignment release the GL object through dispose().
 */
#include "platform/gpu/IndexBuffer3D.h"

#include "platform/gpu/Context3D.h"
#include "platform/gpu/GpuError.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {

// The copy starts as all zeros, so mMaxIndex = 0 is already right. A negative numIndices would
// become a huge size in the cast.
IndexBuffer3D::IndexBuffer3D(GpuHandle handle, int numIndices)
    : mHandle(std::move(handle)), mIndices(static_cast<std::size_t>(numIndices), 0) {}

IndexBuffer3D::~IndexBuffer3D() { dispose(); }

IndexBuffer3D::IndexBuffer3D(IndexBuffer3D&& other) noexcept
    : mHandle(std::move(other.mHandle)), mIndices(std::move(other.mIndices)), mMaxIndex(other.mMaxIndex) {
    other.mIndices.clear();
    other.mMaxIndex = 0;
}

IndexBuffer3D& IndexBuffer3D::operator=(IndexBuffer3D&& other) noexcept {
    if (this != &other) {
        // Releases the buffer held so far; overwriting the handle first would lose its id.
        dispose();
        mHandle = std::move(other.mHandle);
        mIndices = std::move(other.mIndices);
        mMaxIndex = std::exchange(other.mMaxIndex, 0);
        other.mIndices.clear();
    }
    return *this;
}

void IndexBuffer3D::uploadFromVector(std::span<const std::uint16_t> data, int startOffset, int count) {
    const auto context = mHandle.liveContext();
    if (!context) throw GpuError("IndexBuffer3D.uploadFromVector: the buffer or its context is disposed");
    // Subtracting avoids the overflow that startOffset + count could cause. With 6 indices and
    // startOffset 4, a count of 2 passes and 3 throws.
    if (startOffset < 0 || count < 0 || startOffset > numIndices() || count > numIndices() - startOffset) {
        throw GpuError("IndexBuffer3D.uploadFromVector: indices " + std::to_string(startOffset) + " to " +
                       std::to_string(static_cast<long long>(startOffset) + count) + " leave the buffer of " +
                       std::to_string(numIndices()));
    }
    if (data.size() < static_cast<std::size_t>(count)) {
        throw GpuError("IndexBuffer3D.uploadFromVector: " + std::to_string(count) + " indices asked for, " +
                       std::to_string(data.size()) + " given");
    }
    // The GPU write comes first, so if it throws, the CPU copy and mMaxIndex keep their old
    // values.
    context->uploadIndexData(mHandle.id(), data.first(static_cast<std::size_t>(count)), startOffset);
    std::copy_n(data.begin(), count, mIndices.begin() + startOffset);
    // Scans the whole copy, since the upload may have overwritten the old maximum: {0, 1, 9} with
    // 9 replaced by 2 gives 2.
    mMaxIndex = mIndices.empty() ? 0 : *std::max_element(mIndices.begin(), mIndices.end());
}

void IndexBuffer3D::uploadFromVector(std::span<const std::uint32_t> data, int startOffset, int count) {
    // Must precede the allocation below, where a negative count would turn into a huge size.
    if (count < 0 || data.size() < static_cast<std::size_t>(count)) {
        throw GpuError("IndexBuffer3D.uploadFromVector: " + std::to_string(count) + " indices asked for, " +
                       std::to_string(data.size()) + " given");
    }
    // All values are converted before anything is uploaded, so one index above 65535 leaves the
    // buffer unchanged.
    std::vector<std::uint16_t> narrow(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        if (data[i] > 0xFFFF) {
            throw GpuError("IndexBuffer3D.uploadFromVector: index " + std::to_string(data[i]) +
                           " does not fit in 16 bits");
        }
        narrow[i] = static_cast<std::uint16_t>(data[i]);
    }
    uploadFromVector(std::span<const std::uint16_t>(narrow), startOffset, count);
}

// Can be called repeatedly: after the first call the id is 0, liveContext() returns null and
// nothing is released again.
void IndexBuffer3D::dispose() {
    if (const auto context = mHandle.liveContext()) context->releaseIndexBuffer(mHandle.id());
    mHandle.reset();
    mIndices.clear();
    mMaxIndex = 0;
}

}  // namespace platform
