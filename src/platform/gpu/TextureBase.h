#pragma once

#include "platform/gpu/GpuHandle.h"

#include <string>

namespace platform {

// What Texture and RectangleTexture share: the GL texture, its size in pixels
// and format name. setTextureAt and setRenderToTexture take a TextureBase.
// Move-only; a moved-from or disposed texture holds id 0.
//
// Pixels are stored top row first, so texture coordinate v = 0 is the top
// edge, as the engine expects; drawing into a texture is flipped to match.
class TextureBase {
public:
    virtual ~TextureBase();
    TextureBase(TextureBase&& other) noexcept;
    TextureBase& operator=(TextureBase&& other) noexcept;
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;

    // Releases the GPU texture; safe to call twice.
    void dispose();

    [[nodiscard]] unsigned id() const { return mHandle.id(); }
    [[nodiscard]] int width() const { return mWidth; }    // pixels
    [[nodiscard]] int height() const { return mHeight; }  // pixels
    [[nodiscard]] const std::string& format() const { return mFormat; }
    [[nodiscard]] bool optimizedForRenderToTexture() const { return mOptimizedForRenderToTexture; }

protected:
    TextureBase() = default;
    TextureBase(GpuHandle handle, int width, int height, std::string format, bool optimizeForRenderToTexture);

    // The owning context, or GpuError naming the operation when the texture
    // or its context is disposed.
    [[nodiscard]] std::shared_ptr<Context3D> requireContext(const char* operation) const;

private:
    friend class Context3D;

    GpuHandle mHandle;
    int mWidth = 0;
    int mHeight = 0;
    std::string mFormat;
    bool mOptimizedForRenderToTexture = false;
};

}  // namespace platform
