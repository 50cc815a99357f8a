#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A bitmap in memory: width × height pixels, rows top to bottom, each pixel
// four bytes R, G, B, A in that order (RGBA8), alpha not premultiplied.
// Colours passed in and out as one number are 0xAARRGGBB.
class BitmapData {
public:
    // Every pixel set to fillColor (0xAARRGGBB). A bitmap that is not
    // transparent keeps alpha 0xFF everywhere. Sizes must be >= 0 and at most
    // MAX_SIZE per side (std::invalid_argument otherwise).
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
    // Takes RGBA8 bytes (width × height × 4 of them; std::invalid_argument
    // when the count does not match).
    BitmapData(int width, int height, std::vector<std::uint8_t> rgba, bool transparent = true);

    static constexpr int MAX_SIZE = 16384;

    [[nodiscard]] int width() const { return mWidth; }
    [[nodiscard]] int height() const { return mHeight; }
    [[nodiscard]] bool transparent() const { return mTransparent; }

    // 0 outside the bitmap.
    [[nodiscard]] std::uint32_t getPixel32(int x, int y) const;
    // Ignored outside the bitmap.
    void setPixel32(int x, int y, std::uint32_t color);
    // Fills the part of the rectangle that lies inside the bitmap.
    void fillRect(int x, int y, int width, int height, std::uint32_t color);

    // RGBA8 rows, top row first; size width × height × 4.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return mPixels; }
    [[nodiscard]] std::vector<std::uint8_t>& pixels() { return mPixels; }

private:
    int mWidth;
    int mHeight;
    bool mTransparent;
    std::vector<std::uint8_t> mPixels;
};

}  // namespace platform
