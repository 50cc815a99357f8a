/*
 * Passes both kinds of upload to the context under this texture's id, fixing the level at 0
 * because there are no further mip levels.
 */
#include "platform/gpu/RectangleTexture.h"

#include "platform/gpu/Context3D.h"

namespace platform {

void RectangleTexture::uploadFromBitmapData(const BitmapData& source) {
    requireContext("RectangleTexture.uploadFromBitmapData")->uploadTextureFromBitmap(id(), source, 0);
}

void RectangleTexture::uploadFromByteArray(std::span<const std::uint8_t> data, std::size_t byteOffset) {
    requireContext("RectangleTexture.uploadFromByteArray")->uploadTextureFromBytes(id(), data, byteOffset, 0);
}

}  // namespace platform
