#include "platform/ImageDecoder.h"

#include "platform/Assets.h"
#include "platform/PlatformError.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// stb_image lives in exactly this translation unit. Only the formats we ship
// or may ship are compiled in.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform {

BitmapData ImageDecoder::decode(std::span<const std::uint8_t> encoded, std::string_view label) {
    const std::string name(label);
    if (encoded.empty()) throw PlatformError("Cannot decode " + name + ": no data");
    if (encoded.size() > static_cast<std::size_t>(INT_MAX)) throw PlatformError("Cannot decode " + name + ": too large");
    int width = 0;
    int height = 0;
    int channels = 0;
    const int length = static_cast<int>(encoded.size());
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(encoded.data(), length, &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw PlatformError("Cannot decode " + name + ": " + (reason != nullptr ? reason : "unknown error"));
    }
    if (width <= 0 || height <= 0 || width > BitmapData::MAX_SIZE || height > BitmapData::MAX_SIZE) {
        throw PlatformError("Cannot decode " + name + ": unsupported size " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> rgba(pixels.get(), pixels.get() + size);
    // Images without an alpha channel are opaque bitmaps, as the runtime had them.
    const bool transparent = channels == 2 || channels == 4;
    return BitmapData(width, height, std::move(rgba), transparent);
}

BitmapData ImageDecoder::decodeAsset(std::string_view name) { return decode(Assets::get(name), name); }

}  // namespace platform
