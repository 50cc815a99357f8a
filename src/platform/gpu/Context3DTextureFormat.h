#pragma once

namespace platform {

// Texture format names for Context3D::createTexture.
// - BGRA: 8 bits per channel.
// - BGR_PACKED: 16 bits per pixel (5, 6, 5), no alpha.
// - BGRA_PACKED: 16 bits per pixel (4 per channel).
// - COMPRESSED, COMPRESSED_ALPHA: block-compressed data (DXT1, DXT5) uploaded
//   from ATF containers; only where the GPU has those formats.
struct Context3DTextureFormat {
    static constexpr const char* BGRA = "bgra";
    static constexpr const char* BGR_PACKED = "bgrPacked565";
    static constexpr const char* BGRA_PACKED = "bgraPacked4444";
    static constexpr const char* COMPRESSED = "compressed";
    static constexpr const char* COMPRESSED_ALPHA = "compressedAlpha";
};

}  // namespace platform
