/*
 * Stores pixels as a flat RGBA byte vector and converts to and from 0xAARRGGBB numbers. Both
 * constructors check the size and establish two rules: the vector holds width × height × 4 bytes,
 * and an opaque bitmap has alpha 0xFF. fillRect() does the clipped writing, also for the filling
 * constructor and setPixel32().
 */
#include "platform/BitmapData.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {

// Zero is allowed and gives an empty bitmap. At the maximum on both sides the buffer takes 16384 ×
// 16384 × 4 = 1,073,741,824 bytes.
void checkSize(int width, int height) {
    if (width < 0 || height < 0 || width > BitmapData::MAX_SIZE || height > BitmapData::MAX_SIZE) {
        throw std::invalid_argument("Invalid bitmap size " + std::to_string(width) + " x " + std::to_string(height));
    }
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : mWidth(width), mHeight(height), mTransparent(transparent) {
    // Must come before the resize: a negative side cast to size_t would become an enormous count.
    checkSize(width, height);
    mPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    fillRect(0, 0, width, height, fillColor);
}

BitmapData::BitmapData(int width, int height, std::vector<std::uint8_t> rgba, bool transparent)
    : mWidth(width), mHeight(height), mTransparent(transparent), mPixels(std::move(rgba)) {
    checkSize(width, height);
    if (mPixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw std::invalid_argument("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels needs " + std::to_string(std::size_t(width) * std::size_t(height) * 4) +
                                    " bytes, got " + std::to_string(mPixels.size()));
    }
    if (!mTransparent) {
        // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4; the
        // caller's alpha values are overwritten.
        for (std::size_t i = 3; i < mPixels.size(); i += 4) mPixels[i] = 0xFF;
    }
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    // In a bitmap 10 pixels wide, (3, 2) starts at byte (2 × 10 + 3) × 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{mPixels[i + 3]} << 24) | (std::uint32_t{mPixels[i]} << 16) |
           (std::uint32_t{mPixels[i + 1]} << 8) | std::uint32_t{mPixels[i + 2]};
}

void BitmapData::setPixel32(int x, int y, std::uint32_t color) { fillRect(x, y, 1, 1, color); }

void BitmapData::fillRect(int x, int y, int width, int height, std::uint32_t color) {
    // Clip in 64 bits so huge rectangles cannot overflow.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    // With x = -5 and width = 20 on a bitmap 10 wide, left is 0 and right is min(15, 10) = 10, so
    // the whole row is filled.
    const long long right = std::min<long long>(static_cast<long long>(x) + width, mWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, mHeight);
    // Also covers zero or negative sizes and rectangles wholly outside.
    if (left >= right || top >= bottom) return;
    const std::uint8_t r = static_cast<std::uint8_t>(color >> 16);
    const std::uint8_t g = static_cast<std::uint8_t>(color >> 8);
    const std::uint8_t b = static_cast<std::uint8_t>(color);
    const std::uint8_t a = mTransparent ? static_cast<std::uint8_t>(color >> 24) : std::uint8_t{0xFF};
    for (long long row = top; row < bottom; ++row) {
        std::size_t i = static_cast<std::size_t>((row * mWidth + left) * 4);
        for (long long column = left; column < right; ++column, i += 4) {
            mPixels[i] = r;
            mPixels[i + 1] = g;
            mPixels[i + 2] = b;
            mPixels[i + 3] = a;
        }
    }
}

}  // namespace platform
