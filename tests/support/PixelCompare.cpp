/*
 * Compares rendered pixels with expected colours and turns differences into readable test
 * failures. Both comparison functions go through one per-channel check; the whole-image one also
 * gathers a short report and can write the picture out for inspection. The PNG writer is
 * self-contained apart from zlib, which supplies the compression and the checksum. It relies on
 * the bitmap's bytes being in RGBA order without row padding, as does the back buffer reader when
 * it patches in alpha.
 */
#include "support/PixelCompare.h"

#include "platform/gpu/Context3D.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

namespace {

// Returned as a signed int so that near can subtract two channels without wrapping round.
int channel(std::uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Alpha is compared like the colours. With tolerance 2, 0xFF102030 matches 0xFF122030 (red differs
// by 2) but not 0xFF132030 (by 3).
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
    }
    return true;
}

// Most significant byte first, as PNG requires: 256 becomes 00 00 01 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data; start marks
// where the checksummed part begins. Empty data is valid and gives a chunk of length 0, as IEND
// needs.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    putU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

platform::BitmapData readBackBuffer(platform::Context3D& context) {
    const int width = context.backBufferWidth();
    const int height = context.backBufferHeight();
    // An opaque target receives the colours as stored, but loses the alpha; the second,
    // transparent target is read only for its alpha.
    platform::BitmapData colours(width, height, false, 0xFF000000);
    context.drawToBitmapData(colours);
    platform::BitmapData withAlpha(width, height, true, 0);
    context.drawToBitmapData(withAlpha);
    std::vector<std::uint8_t>& pixels = colours.pixels();
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the stride of 4.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = withAlpha.pixels()[i];
    return platform::BitmapData(width, height, std::move(pixels), true);
}

std::string colorText(std::uint32_t color) {
    // The text takes 10 characters and a terminator, so 16 is enough. The value 0xFF prints as
    // 0x000000FF.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color);
    return text;
}

::testing::AssertionResult pixelNear(const platform::BitmapData& image, int x, int y, std::uint32_t expected,
                                     int tolerance) {
    // Checked before the pixel is read, so a wrong coordinate fails with its own message and
    // cannot pass as a colour.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the "
                                             << image.width() << "x" << image.height() << " image";
    }
    const std::uint32_t actual = image.getPixel32(x, y);
    if (near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << colorText(actual)
                                         << ", expected " << colorText(expected) << " within " << tolerance;
}

::testing::AssertionResult imageNear(const platform::BitmapData& image,
                                     const std::function<std::uint32_t(int x, int y)>& expected, int tolerance,
                                     std::string_view name) {
    std::ostringstream report;
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t want = expected(x, y);
            const std::uint32_t actual = image.getPixel32(x, y);
            if (near(actual, want, tolerance)) continue;
            // Only the first five mismatches, in row order, are spelled out, which keeps the
            // message short for a wholly wrong image; the count still covers them all.
            if (mismatches < 5) {
                report << "\n  (" << x << ", " << y << "): " << colorText(actual) << ", expected " << colorText(want);
            }
            ++mismatches;
        }
    }
    // An image without pixels has no mismatches and therefore succeeds.
    if (mismatches == 0) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << mismatches << " of " << image.width() * image.height() << " pixels differ by more than " << tolerance
            << report.str();
    if (!name.empty()) {
        const char* dir = std::getenv("LUMIVA_PIXEL_DIR");
        const std::filesystem::path folder = dir != nullptr ? std::filesystem::path(dir)
                                                            : std::filesystem::temp_directory_path();
        const std::filesystem::path path = folder / (std::string(name) + ".png");
        // A failed save only leaves this line out; the comparison result is the same. The folder
        // is not created here, and a later failure under the same name overwrites the file.
        if (savePng(image, path)) failure << "\n  saved as " << path.string();
    }
    return failure;
}

bool savePng(const platform::BitmapData& image, const std::filesystem::path& path) {
    const int width = image.width();
    const int height = image.height();
    std::vector<std::uint8_t> raw;
    // One extra byte per row holds the filter type: a 2 by 3 image needs 3 * (2 * 4 + 1) = 27
    // bytes.
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        // Widened before multiplying, so the offset is not computed in int.
        const auto* row = image.pixels().data() + static_cast<std::size_t>(y) * width * 4;
        raw.insert(raw.end(), row, row + static_cast<std::size_t>(width) * 4);
    }
    // Starts as the worst-case size, which is what compress may fill; compress then overwrites it
    // with the size actually used, and the resize below drops the unused tail so it does not end
    // up in the IDAT chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A file that could not be opened makes the write fail too, so this one test covers both
    // cases.
    return static_cast<bool>(out);
}

}  // namespace test_support
