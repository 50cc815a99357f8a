#pragma once

#include "platform/BitmapData.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// Encoded images (PNG) to bitmaps. A corrupt, truncated or
// oversized image gives a PlatformError naming the image and the reason.
class ImageDecoder {
public:
    ImageDecoder() = delete;

    // The largest side an image may have, in pixels: the largest texture the
    // GPU layer holds (its extended profile). Larger headers are refused
    // before any pixel is decoded.
    static constexpr int MAX_SIDE = 4096;

    // `label` names the image in error texts (a file or asset name).
    [[nodiscard]] static BitmapData decode(std::span<const std::uint8_t> encoded, std::string_view label = "image");
    // Decodes an embedded file (Assets).
    [[nodiscard]] static BitmapData decodeAsset(std::string_view name);
};

}  // namespace platform
