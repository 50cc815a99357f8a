#include "platform/ImageDecoder.h"

#include "platform/Assets.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// stb_image lives in exactly this translation unit. Only PNG, the one format
// we ship, is compiled in: stb's JPEG reader writes past its Huffman table on a
// crafted 14-byte header, and no asset of ours is a JPEG.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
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

namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t CHUNK_HEAD = 8;  // length (big-endian u32) and type
constexpr std::size_t CHUNK_CRC = 4;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Walks a PNG's chunks before stb reads them. stb grows its buffer to a
// chunk's stated length before it reads the chunk, so a chunk that claims
// more bytes than the file holds is refused here; and it copies from a null
// buffer for an empty first data chunk, so empty IDAT chunks (which carry
// nothing) are left out of the copy it gets. Empty when nothing needs leaving out.
std::vector<std::uint8_t> checkPngChunks(std::span<const std::uint8_t> encoded, const std::string& name) {
    if (encoded.size() < PNG_SIGNATURE.size() ||
        !std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), encoded.begin())) {
        return {};  // not a PNG: the decoder judges it alone
    }
    std::vector<std::pair<std::size_t, std::size_t>> dropped;  // offset, size
    std::size_t at = PNG_SIGNATURE.size();
    while (encoded.size() - at >= CHUNK_HEAD) {
        const std::uint32_t length = bigEndian32(encoded.data() + at);
        if (length > encoded.size() - at - CHUNK_HEAD) {
            throw PlatformError("Cannot decode " + name + ": a PNG chunk claims " + std::to_string(length) +
                                " bytes, more than the file holds");
        }
        const std::string_view type(reinterpret_cast<const char*>(encoded.data() + at + 4), 4);
        const std::size_t whole = std::min(CHUNK_HEAD + length + CHUNK_CRC, encoded.size() - at);
        if (type == "IDAT" && length == 0) dropped.emplace_back(at, whole);
        if (type == "IEND") break;
        at += whole;
    }
    if (dropped.empty()) return {};
    std::vector<std::uint8_t> kept;
    kept.reserve(encoded.size());
    std::size_t from = 0;
    for (const auto& [offset, size] : dropped) {
        kept.insert(kept.end(), encoded.begin() + static_cast<std::ptrdiff_t>(from),
                    encoded.begin() + static_cast<std::ptrdiff_t>(offset));
        from = offset + size;
    }
    kept.insert(kept.end(), encoded.begin() + static_cast<std::ptrdiff_t>(from), encoded.end());
    return kept;
}

}  // namespace

BitmapData ImageDecoder::decode(std::span<const std::uint8_t> encoded, std::string_view label) {
    const std::string name(label);
    if (encoded.empty()) throw PlatformError("Cannot decode " + name + ": no data");
    if (encoded.size() > static_cast<std::size_t>(INT_MAX)) throw PlatformError("Cannot decode " + name + ": too large");
    if (std::vector<std::uint8_t> kept = checkPngChunks(encoded, name); !kept.empty()) {
        return decode(kept, label);  // the same image without its empty data chunks
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const int length = static_cast<int>(encoded.size());
    // The header first: a few hundred bytes may claim gigabytes of pixels,
    // which the decoder would set aside before it finds the data missing.
    if (stbi_info_from_memory(encoded.data(), length, &width, &height, &channels) != 0 &&
        (width > MAX_SIDE || height > MAX_SIDE)) {
        throw PlatformError("Cannot decode " + name + ": unsupported size " + std::to_string(width) + " x " +
                            std::to_string(height) + " (at most " + std::to_string(MAX_SIDE) + " pixels per side)");
    }
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load_from_memory(encoded.data(), length, &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw PlatformError("Cannot decode " + name + ": " + (reason != nullptr ? reason : "unknown error"));
    }
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        throw PlatformError("Cannot decode " + name + ": unsupported size " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> rgba(pixels.get(), pixels.get() + size);
    // Images without an alpha channel (grey, RGB) give opaque bitmaps; grey with
    // alpha and RGBA give transparent ones.
    const bool transparent = channels == 2 || channels == 4;
    return BitmapData(width, height, std::move(rgba), transparent);
}

BitmapData ImageDecoder::decodeAsset(std::string_view name) { return decode(Assets::get(name), name); }

}  // namespace platform
