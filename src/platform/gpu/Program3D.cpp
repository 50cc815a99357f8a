/*
 * Passes uploads and releases on to the context behind the program's handle. Without a live
 * context an upload throws, while disposing just resets the handle.
 */
#include "platform/gpu/Program3D.h"

#include "platform/gpu/Context3D.h"
#include "platform/gpu/GpuError.h"

namespace platform {

Program3D::~Program3D() { dispose(); }

Program3D& Program3D::operator=(Program3D&& other) noexcept {
    if (this != &other) {
        // The old program goes first; overwriting the handle would lose its id.
        dispose();
        mHandle = std::move(other.mHandle);
    }
    return *this;
}

void Program3D::upload(std::span<const std::uint8_t> vertexProgram, std::span<const std::uint8_t> fragmentProgram) {
    const auto context = mHandle.liveContext();
    if (!context) throw GpuError("Program3D.upload: the program or its context is disposed");
    context->uploadProgram(mHandle.id(), vertexProgram, fragmentProgram);
}

void Program3D::dispose() {
    if (const auto context = mHandle.liveContext()) context->releaseProgram(mHandle.id());
    mHandle.reset();
}

}  // namespace platform
