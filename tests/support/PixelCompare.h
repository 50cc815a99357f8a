#pragma once

#include "platform/BitmapData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <functional>
#include <string_view>

namespace platform {
class Context3D;
}

namespace test_support {

// Pixel checks for rendering tests. Colours are 0xAARRGGBB; a tolerance is
// the largest difference allowed in any one channel (0..255).

// The whole back buffer of the context, top row first, exactly as stored:
// premultiplied colours and their alpha (drawToBitmapData would hand a
// transparent bitmap straight colours, so colours and alpha are read apart).
[[nodiscard]] platform::BitmapData readBackBuffer(platform::Context3D& context);

[[nodiscard]] ::testing::AssertionResult pixelNear(const platform::BitmapData& image, int x, int y,
                                                   std::uint32_t expected, int tolerance = 2);

// Every pixel against expected(x, y). On failure the message names the first
// mismatches and the count; with a non-empty name the image is also saved as
// <dir>/<name>.png, dir being $LUMIVA_PIXEL_DIR or the system's temp folder.
[[nodiscard]] ::testing::AssertionResult imageNear(const platform::BitmapData& image,
                                                   const std::function<std::uint32_t(int x, int y)>& expected,
                                                   int tolerance = 2, std::string_view name = {});

// Writes the bitmap as an 8-bit RGBA PNG. Returns false when the file cannot be written.
bool savePng(const platform::BitmapData& image, const std::filesystem::path& path);

// "0xAARRGGBB" for messages.
[[nodiscard]] std::string colorText(std::uint32_t color);

}  // namespace test_support
