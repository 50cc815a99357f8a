#pragma once

#include "platform/gpu/TextureBase.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class BitmapData;

// A texture of any size without mip levels, made by
// Context3D::createRectangleTexture (not in the "baselineConstrained"
// profile). It is sampled clamped and without mipmaps, as OpenGL ES 2.0
// requires for sizes that are not powers of two.
class RectangleTexture : public TextureBase {
public:
    RectangleTexture() = default;
    RectangleTexture(RectangleTexture&&) noexcept = default;
    RectangleTexture& operator=(RectangleTexture&&) noexcept = default;

    // As Texture::uploadFromBitmapData at level 0.
    void uploadFromBitmapData(const BitmapData& source);
    // As Texture::uploadFromByteArray at level 0.
    void uploadFromByteArray(std::span<const std::uint8_t> data, std::size_t byteOffset);

private:
    friend class Context3D;
    using TextureBase::TextureBase;
};

}  // namespace platform
