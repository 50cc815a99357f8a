#include "platform/ImageEncoder.h"

#include "platform/BitmapData.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <vector>

// stb_image_write lives in exactly this translation unit, its functions kept
// private to it (the tools compile their own copy).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

void ImageEncoder::writeOpaquePng(const BitmapData& bitmap, const std::string& path) {
    std::vector<std::uint8_t> rgba = bitmap.pixels();
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const int width = bitmap.width();
    const int height = bitmap.height();
    if (width <= 0 || height <= 0 ||
        stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0)
        throw PlatformError("cannot write the picture " + path);
}

}  // namespace platform
