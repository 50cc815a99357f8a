#include "platform/ImageDecoder.h"

#include "platform/Assets.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::BitmapData;
using platform::ImageDecoder;

TEST(ImageDecoder, ValidPngDecodesToItsPixels) {
    const BitmapData bitmap = ImageDecoder::decodeAsset("test/pixels.png");
    ASSERT_EQ(bitmap.width(), 3);
    ASSERT_EQ(bitmap.height(), 2);
    EXPECT_TRUE(bitmap.transparent());
    struct Case { int x, y; std::uint32_t argb; };
    const Case cases[] = {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {2, 0, 0xFF0000FF},
                          {0, 1, 0x80FFFFFF}, {1, 1, 0xFF000000}, {2, 1, 0x000A141E}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(bitmap.getPixel32(c.x, c.y), c.argb);
    }
    // Stored as RGBA bytes, rows top first, alpha not premultiplied.
    const std::vector<std::uint8_t> firstPixels(bitmap.pixels().begin(), bitmap.pixels().begin() + 4);
    EXPECT_EQ(firstPixels, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(bitmap.pixels()[12 + 3], 128);
}

TEST(ImageDecoder, BrokenImagesGiveAClearError) {
    const auto png = platform::Assets::get("test/pixels.png");
    struct Case { const char* label; std::vector<std::uint8_t> bytes; };
    const Case cases[] = {
        {"truncated inside the pixel data", std::vector<std::uint8_t>(png.begin(), png.begin() + 50)},
        {"only the signature", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            (void)ImageDecoder::decode(c.bytes, "logo.png");
            FAIL() << "decoded";
        } catch (const platform::PlatformError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Cannot decode logo.png: ", 0), 0U) << error.what();
        }
    }
}

TEST(ImageDecoder, EveryTruncationAndBitFlipFailsCleanlyOrDecodesTheWholeImage) {
    const auto png = platform::Assets::get("test/pixels.png");
    int failures = 0;
    const auto check = [&](const std::vector<std::uint8_t>& bytes) {
        try {
            const BitmapData bitmap = ImageDecoder::decode(bytes);
            EXPECT_EQ(bitmap.width() * bitmap.height() * 4, static_cast<int>(bitmap.pixels().size()));
        } catch (const platform::PlatformError&) {
            ++failures;
        }
    };
    for (std::size_t length = 0; length < png.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> prefix(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(length));
        const int before = failures;
        check(prefix);
        // Up to the end of the pixel data nothing decodes; only the closing
        // chunk may be missing.
        if (length < png.size() - 12) {
            EXPECT_EQ(failures, before + 1);
        }
    }
    for (std::size_t i = 0; i < png.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> flipped(png.begin(), png.end());
            flipped[i] ^= static_cast<std::uint8_t>(1U << bit);
            check(flipped);
        }
    }
}

}  // namespace
