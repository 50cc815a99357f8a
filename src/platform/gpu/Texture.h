#pragma once

#include "platform/NativeEventDispatcher.h"
#include "platform/gpu/TextureBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

class BitmapData;

// A power-of-two texture with mip levels, made by Context3D::createTexture.
class Texture : public TextureBase {
public:
    static constexpr const char* TEXTURE_READY = "textureReady";

    Texture() = default;
    Texture(Texture&&) noexcept = default;
    Texture& operator=(Texture&&) noexcept = default;

    // Mip level `miplevel` (0 = full size; level L is max(1, width >> L) by
    // max(1, height >> L)) from the top-left pixels of the bitmap, which must
    // be at least that large. The bitmap's straight-alpha colours are stored
    // premultiplied by alpha, as the engine's bitmap textures are drawn, and
    // packed for the 16-bit formats. GpuError for a level the texture does not
    // have, a bitmap that is too small, or a compressed texture.
    void uploadFromBitmapData(const BitmapData& source, int miplevel = 0);
    // Mip level from raw bytes (B, G, R, A per pixel, stored as given) at
    // byteOffset; "bgra" textures only.
    void uploadFromByteArray(std::span<const std::uint8_t> data, std::size_t byteOffset, int miplevel = 0);
    // Rows firstRow, firstRow + 1, ... of mip level `miplevel` from bytes
    // already premultiplied, R, G, B, A per pixel, whole rows of the level's
    // width: stored as given, without a conversion copy, so a large level can
    // be sent in strips from a small buffer. "bgra" textures only. The level
    // counts as filled once its last row has arrived. GpuError for a level
    // the texture does not have, partial rows or rows past the level's height.
    void uploadPremultipliedRows(std::span<const std::uint8_t> rgba, int miplevel, int firstRow);
    // The levels of an ATF container at byteOffset whose block data is raw
    // DXT1 ("compressed") or DXT5 ("compressedAlpha") and matches this texture.
    // GpuError, with nothing uploaded, for data that is cut short, of another
    // size or format, or stored in an encoding this layer does not read. With
    // async the upload still happens at once; "textureReady" follows on
    // events() at the next timer pass.
    void uploadCompressedTextureFromByteArray(std::span<const std::uint8_t> data, std::size_t byteOffset,
                                              bool async = false);

    // Listeners for "textureReady".
    [[nodiscard]] NativeEventDispatcher& events();

private:
    friend class Context3D;
    using TextureBase::TextureBase;

    std::shared_ptr<NativeEventDispatcher> mEvents;  // made on first use
};

}  // namespace platform
