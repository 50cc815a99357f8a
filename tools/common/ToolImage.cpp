/*
 * Copies and composites in-memory RGBA pictures and moves them to and from PNG through stb. Both
 * drawing methods clip every target pixel on its own, so offsets may be negative and src may
 * overhang any edge. Saving first encodes the whole PNG in memory and then writes it in one go;
 * failures to read, encode or write surface as std::runtime_error.
 */
#include "ToolImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tools {

void ToolImage::blit(const ToolImage& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < src.width; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= width) continue;
            std::memcpy(at(tx, ty), src.at(x, y), 4);
        }
    }
}

void ToolImage::blend(const ToolImage& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < src.width; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= width) continue;
            const std::uint8_t* s = src.at(x, y);
            std::uint8_t* d = at(tx, ty);
            const float sa = s[3] / 255.0f;
            const float da = d[3] / 255.0f;
            const float oa = sa + da * (1.0f - sa);
            for (int c = 0; c < 3; ++c) {
                // Colours are weighted by alpha and divided by the combined alpha because pixels
                // are not premultiplied: white at alpha 128 over opaque black gives oa 1 and v
                // about 128. Where both pixels are fully transparent oa is 0, and the division
                // must be skipped.
                const float v = oa > 0.0f ? (s[c] * sa + d[c] * da * (1.0f - sa)) / oa : 0.0f;
                d[c] = static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
            d[3] = static_cast<std::uint8_t>(std::clamp(oa * 255.0f + 0.5f, 0.0f, 255.0f));
        }
    }
}

ToolImage loadPng(const std::string& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The 4 makes stb expand whatever channels the file has to RGBA, so data holds w * h * 4
    // bytes, exactly the size ToolImage allocates below.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        throw std::runtime_error("cannot read image '" + path + "': " + stbi_failure_reason());
    }
    ToolImage image(w, h);
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    stbi_image_free(data);
    return image;
}

std::string encodePng(const ToolImage& image) {
    std::string bytes;
    // stb may deliver the PNG in several pieces, so each is appended. Without a capture the lambda
    // converts to the C function pointer stb expects; the string travels as context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (image.width <= 0 || image.height <= 0 ||
        stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4) ==
            0) {
        throw std::runtime_error("cannot encode a " + std::to_string(image.width) + "x" +
                                 std::to_string(image.height) + " picture as PNG");
    }
    return bytes;
}

void savePng(const ToolImage& image, const std::string& path) {
    // The encoder's own file writing ignores whether its bytes reached the
    // disk; this checks the writes and the close.
    const std::string png = encodePng(image);
    // Opened only once encoding has succeeded, because trunc empties an existing file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write image '" + path + "'");
}

}  // namespace tools
