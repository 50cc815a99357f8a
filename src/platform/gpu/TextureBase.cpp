/*
 * Ties the lifetime of a GL texture to one C++ object. The handle leads to the owning context,
 * which does the actual release, and destructor and move assignment both go through dispose().
 * Derived classes reach the context through requireContext, which turns a dead handle into an
 * error.
 */
#include "platform/gpu/TextureBase.h"

#include "platform/gpu/Context3D.h"
#include "platform/gpu/GpuError.h"

#include <utility>

namespace platform {

TextureBase::TextureBase(GpuHandle handle, int width, int height, std::string format,
                         bool optimizeForRenderToTexture)
    : mHandle(std::move(handle)),
      mWidth(width),
      mHeight(height),
      mFormat(std::move(format)),
      mOptimizedForRenderToTexture(optimizeForRenderToTexture) {}

TextureBase::~TextureBase() { dispose(); }

TextureBase::TextureBase(TextureBase&& other) noexcept
    : mHandle(std::move(other.mHandle)),
      mWidth(std::exchange(other.mWidth, 0)),
      mHeight(std::exchange(other.mHeight, 0)),
      mFormat(std::move(other.mFormat)),
      mOptimizedForRenderToTexture(std::exchange(other.mOptimizedForRenderToTexture, false)) {}

TextureBase& TextureBase::operator=(TextureBase&& other) noexcept {
    if (this != &other) {
        // Frees the texture held so far; overwriting the handle first would lose the id needed to
        // release it.
        dispose();
        mHandle = std::move(other.mHandle);
        mWidth = std::exchange(other.mWidth, 0);
        mHeight = std::exchange(other.mHeight, 0);
        mFormat = std::move(other.mFormat);
        mOptimizedForRenderToTexture = std::exchange(other.mOptimizedForRenderToTexture, false);
    }
    return *this;
}

void TextureBase::dispose() {
    // The id must be read before the reset. With no live context there is nothing to release, and
    // only the handle is cleared; size and format stay readable.
    if (const auto context = mHandle.liveContext()) context->releaseTexture(mHandle.id());
    mHandle.reset();
}

std::shared_ptr<Context3D> TextureBase::requireContext(const char* operation) const {
    auto context = mHandle.liveContext();
    if (!context) throw GpuError(std::string(operation) + ": the texture or its context is disposed");
    return context;
}

}  // namespace platform
