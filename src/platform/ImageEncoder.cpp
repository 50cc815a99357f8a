#include "platform/ImageEncoder.h"

#include "platform/BitmapData.h"
#include "platform/OutputFile.h"
#include "platform/PlatformError.h"
#include "platform/TextExcerpt.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// zlib's deflate packs screenshots a third smaller than the encoder's own.
// The encoder frees the result with free(), hence malloc here.
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int quality) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (out == nullptr) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), quality) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

}  // namespace

// stb_image_write lives in exactly this translation unit, its functions kept
// private to it (the tools compile their own copy).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBIW_ZLIB_COMPRESS zlibCompress
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

void ImageEncoder::writeOpaquePng(const BitmapData& bitmap, const std::string& path) {
    // Opaque, so the alpha channel is dropped: three bytes a pixel, at the
    // encoder's best compression (screenshots are kept as test goldens).
    const std::vector<std::uint8_t>& rgba = bitmap.pixels();
    std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
    for (std::size_t from = 0, to = 0; from + 3 < rgba.size(); from += 4, to += 3) {
        rgb[to] = rgba[from];
        rgb[to + 1] = rgba[from + 1];
        rgb[to + 2] = rgba[from + 2];
    }
    stbi_write_png_compression_level = 9;
    const int width = bitmap.width();
    const int height = bitmap.height();
    // Encoded in memory first: the encoder's own file writing ignores
    // whether its bytes reached the disk.
    int length = 0;
    unsigned char* png =
        width > 0 && height > 0 ? stbi_write_png_to_mem(rgb.data(), width * 3, width, height, 3, &length) : nullptr;
    if (png == nullptr)
        throw PlatformError("cannot write the picture " + TextExcerpt::of(path) + ": it cannot be encoded");
    const std::string why =
        OutputFile::write(path, std::string_view(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length)));
    std::free(png);
    if (!why.empty()) throw PlatformError("cannot write the picture " + TextExcerpt::of(path) + ": " + why);
}

}  // namespace platform
