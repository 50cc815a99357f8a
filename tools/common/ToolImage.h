#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An 8-bit RGBA picture in memory, rows top to bottom, not premultiplied.
struct ToolImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    ToolImage() = default;
    ToolImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    [[nodiscard]] std::uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }

    // Copies src into this picture with its top-left corner at (dx, dy);
    // pixels falling outside are dropped.
    void blit(const ToolImage& src, int dx, int dy);
    // Draws src over this picture with straight-alpha "over" compositing.
    void blend(const ToolImage& src, int dx, int dy);
};

// Reads a PNG; throws std::runtime_error with the path and the reason on failure.
[[nodiscard]] ToolImage loadPng(const std::string& path);
// The picture as the bytes of a PNG file; std::runtime_error when it cannot
// be encoded.
[[nodiscard]] std::string encodePng(const ToolImage& image);
// Writes a PNG, every write and the close checked; throws std::runtime_error
// on failure.
void savePng(const ToolImage& image, const std::string& path);

}  // namespace tools
