/*
 * Checks that drawing clips at the bitmap's edges, that opaque bitmaps force full alpha, and that
 * bad sizes throw.
 */
#include "platform/BitmapData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using platform::BitmapData;

TEST(BitmapData, FillAndPixelsClipToTheBitmap) {
    BitmapData bitmap(4, 3, true, 0x00000000);
    // Columns -2 to 1 and rows 1 to 10 clip to columns 0 to 1 and rows 1 to 2.
    bitmap.fillRect(-2, 1, 4, 10, 0xFF112233);
    bitmap.setPixel32(3, 0, 0x80FFFFFF);
    bitmap.setPixel32(4, 0, 0xFFFFFFFF);  // outside: ignored
    EXPECT_EQ(bitmap.getPixel32(0, 1), 0xFF112233U);
    EXPECT_EQ(bitmap.getPixel32(1, 2), 0xFF112233U);
    EXPECT_EQ(bitmap.getPixel32(2, 1), 0x00000000U);
    EXPECT_EQ(bitmap.getPixel32(3, 0), 0x80FFFFFFU);
    EXPECT_EQ(bitmap.getPixel32(-1, 0), 0U);

    BitmapData opaque(2, 2, false, 0x00ABCDEF);
    EXPECT_EQ(opaque.getPixel32(1, 1), 0xFFABCDEFU);

    EXPECT_THROW(BitmapData(-1, 5), std::invalid_argument);
    // Four pixels need 16 bytes, so 15 are refused.
    EXPECT_THROW(BitmapData(2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
}

}  // namespace
