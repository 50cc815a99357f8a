#pragma once

#include <cstdint>

namespace engine {

// Colour constants (0xRRGGBB, no alpha) and channel packing of 32-bit
// 0xAARRGGBB values. Static members only.
class Color {
public:
    // Always throws AbstractClassError: there are no instances.
    Color();

    // The sixteen basic colour keywords of HTML 4.01.
    static constexpr std::uint32_t WHITE = 0xffffff;
    static constexpr std::uint32_t SILVER = 0xc0c0c0;
    static constexpr std::uint32_t GRAY = 0x808080;
    static constexpr std::uint32_t BLACK = 0x000000;
    static constexpr std::uint32_t RED = 0xff0000;
    static constexpr std::uint32_t MAROON = 0x800000;
    static constexpr std::uint32_t YELLOW = 0xffff00;
    static constexpr std::uint32_t OLIVE = 0x808000;
    static constexpr std::uint32_t LIME = 0x00ff00;
    static constexpr std::uint32_t GREEN = 0x008000;
    static constexpr std::uint32_t AQUA = 0x00ffff;
    static constexpr std::uint32_t TEAL = 0x008080;
    static constexpr std::uint32_t BLUE = 0x0000ff;
    static constexpr std::uint32_t NAVY = 0x000080;
    static constexpr std::uint32_t FUCHSIA = 0xff00ff;
    static constexpr std::uint32_t PURPLE = 0x800080;

    // Channels 0..255.
    [[nodiscard]] static constexpr std::int32_t getAlpha(std::uint32_t color) {
        return static_cast<std::int32_t>((color >> 24) & 0xff);
    }
    [[nodiscard]] static constexpr std::int32_t getRed(std::uint32_t color) {
        return static_cast<std::int32_t>((color >> 16) & 0xff);
    }
    [[nodiscard]] static constexpr std::int32_t getGreen(std::uint32_t color) {
        return static_cast<std::int32_t>((color >> 8) & 0xff);
    }
    [[nodiscard]] static constexpr std::int32_t getBlue(std::uint32_t color) {
        return static_cast<std::int32_t>(color & 0xff);
    }

    // The components are not masked: one above 255 spills into the next
    // channel up (bits beyond 32 are lost).
    [[nodiscard]] static constexpr std::uint32_t rgb(std::int32_t red, std::int32_t green, std::int32_t blue) {
        return argb(0, red, green, blue);
    }
    [[nodiscard]] static constexpr std::uint32_t argb(std::int32_t alpha, std::int32_t red, std::int32_t green,
                                                      std::int32_t blue) {
        return static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(red) << 16 |
               static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
    }
};

}  // namespace engine
