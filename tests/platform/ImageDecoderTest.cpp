/*
 * Checks image decoding with one small PNG asset, read as it is and in many damaged forms. Tests
 * build their inputs by cutting the file, overwriting header fields, inserting chunks or flipping
 * bits, with chunkAt to find the places. The expected result is either a whole image or a
 * PlatformError, and size limits must be reported as such. The checks on file layout rely on the
 * PNG format: an 8-byte signature, then chunks of length, type, data and checksum.
 */
#include "platform/ImageDecoder.h"

#include "platform/Assets.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The last pixel is fully transparent yet keeps its colour 0A141E, which premultiplied alpha
    // would have turned to zero.
    const Case cases[] = {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {2, 0, 0xFF0000FF},
                          {0, 1, 0x80FFFFFF}, {1, 1, 0xFF000000}, {2, 1, 0x000A141E}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(bitmap.getPixel32(c.x, c.y), c.argb);
    }
    // Stored as RGBA bytes, rows top first, alpha not premultiplied.
    const std::vector<std::uint8_t> firstPixels(bitmap.pixels().begin(), bitmap.pixels().begin() + 4);
    EXPECT_EQ(firstPixels, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // A row is 3 pixels of 4 bytes, so byte 12 starts the second row and byte 15 is its first
    // alpha, 0x80.
    EXPECT_EQ(bitmap.pixels()[12 + 3], 128);
}

TEST(ImageDecoder, BrokenImagesGiveAClearError) {
    const auto png = platform::Assets::get("test/pixels.png");
    struct Case { const char* label; std::vector<std::uint8_t> bytes; };
    // Each input fails at a different depth, from no data at all to a valid header with its pixel
    // data cut off.
    const Case cases[] = {
        {"truncated inside the pixel data", std::vector<std::uint8_t>(png.begin(), png.begin() + 50)},
        {"only the signature", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
        // Found by fuzzing: a Huffman table segment whose counts overrun the table.
        {"JPEG with a hostile Huffman table",
         {0xff, 0xd8, 0xff, 0xc4, 0x19, 0x54, 0x00, 0x7f, 0xfc, 0xb1, 0xc4, 0x84, 0x00, 0xe5}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            (void)ImageDecoder::decode(c.bytes, "logo.png");
            FAIL() << "decoded";
        } catch (const platform::PlatformError& error) {
            // The message must start with the name given to decode, so that a user can tell which
            // image is broken.
            EXPECT_EQ(std::string(error.what()).rfind("Cannot decode logo.png: ", 0), 0U) << error.what();
        }
    }
}

// The offset of the first chunk of that type in a PNG (its length field).
std::size_t chunkAt(const std::vector<std::uint8_t>& png, const std::string& type) {
    // The walk starts after the signature. The condition keeps both the length and the type within
    // the file.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == type) {
            return at;
        }
        // The length counts the data alone. The 12 covers the length field, the type and the
        // checksum, 4 bytes each.
        at += 12 + length;
    }
    // FAIL cannot be used in a function that returns a value, so the failure is recorded and the
    // caller goes on.
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    // The highest byte comes first, with shifts of 24, 16, 8 and 0: 4097 is written as 00 00 10
    // 01.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

TEST(ImageDecoder, HostileHeadersAreRefusedBeforeDecoding) {
    const auto asset = platform::Assets::get("test/pixels.png");
    const std::vector<std::uint8_t> png(asset.begin(), asset.end());
    const std::size_t ihdr = chunkAt(png, "IHDR");
    // The header's data begin 8 bytes into the chunk, with the width, then the height at 12 and
    // the bit depth at 16. The checksum is not updated, so the size message has to appear in spite
    // of it.
    const auto withSize = [&](std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth) {
        std::vector<std::uint8_t> bytes = png;
        putBigEndian(bytes, ihdr + 8, width);
        putBigEndian(bytes, ihdr + 12, height);
        bytes[ihdr + 16] = bitDepth;
        return bytes;
    };
    struct Case { const char* label; std::vector<std::uint8_t> bytes; const char* message; };
    const Case cases[] = {
        // A few hundred bytes asking for 2 GiB of 16-bit pixels.
        {"16384 x 16384 at 16 bits", withSize(16384, 16384, 16), "unsupported size 16384 x 16384"},
        {"wider than a texture", withSize(4097, 1, 8), "unsupported size 4097 x 1"},
        {"taller than a texture", withSize(1, 5000, 8), "unsupported size 1 x 5000"},
        {"a chunk longer than the file", [&] {
             std::vector<std::uint8_t> bytes = png;
             // A chunk's offset is that of its length field, so this replaces the claimed length
             // with 1073741824 and leaves the data as they are.
             putBigEndian(bytes, chunkAt(png, "IDAT"), 0x40000000);
             return bytes;
         }(), "a PNG chunk claims 1073741824 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            (void)ImageDecoder::decode(c.bytes, "hostile.png");
            // Unlike FAIL, this lets the remaining cases run.
            ADD_FAILURE() << "decoded";
        } catch (const platform::PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // The largest side passes the header check (its pixels are then missing).
    try {
        (void)ImageDecoder::decode(withSize(ImageDecoder::MAX_SIDE, 1, 8), "wide.png");
    } catch (const platform::PlatformError& error) {
        // Any error is accepted here except one about the size.
        EXPECT_EQ(std::string(error.what()).find("unsupported size"), std::string::npos) << error.what();
    }
}

TEST(ImageDecoder, EmptyDataChunksDecodeAsWithout) {
    const auto asset = platform::Assets::get("test/pixels.png");
    const std::vector<std::uint8_t> png(asset.begin(), asset.end());
    // A chunk without data: length zero, the type, and the checksum, which covers the type alone.
    const std::vector<std::uint8_t> empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    std::vector<std::uint8_t> padded = png;
    const auto idat = static_cast<std::ptrdiff_t>(chunkAt(png, "IDAT"));
    padded.insert(padded.begin() + idat, empty.begin(), empty.end());  // before the data
    // The first insertion moved everything behind it by 12 bytes, so the end chunk is looked up in
    // the padded copy and not in the original.
    const std::size_t iend = chunkAt(padded, "IEND");
    padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(iend), empty.begin(), empty.end());  // after it
    const BitmapData expected = ImageDecoder::decode(png);
    const BitmapData decoded = ImageDecoder::decode(padded);
    ASSERT_EQ(decoded.width(), expected.width());
    ASSERT_EQ(decoded.height(), expected.height());
    // This form of std::equal takes the second length for granted, which is why the sizes are
    // asserted first.
    EXPECT_TRUE(std::equal(decoded.pixels().begin(), decoded.pixels().end(), expected.pixels().begin()));
}

TEST(ImageDecoder, EveryTruncationAndBitFlipFailsCleanlyOrDecodesTheWholeImage) {
    const auto png = platform::Assets::get("test/pixels.png");
    int failures = 0;
    // Only PlatformError is caught, so any other exception fails the test. An image that does
    // decode must have 4 bytes for each of its pixels.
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
        // Comparing the count before and after shows whether this one prefix failed. The closing
        // chunk has no data and takes 12 bytes, hence the limit below.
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
            // No result is expected for a single flip, since some may still decode. What counts is
            // that each ends in one of the two allowed ways.
            check(flipped);
        }
    }
}

}  // namespace
