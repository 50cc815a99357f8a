#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace platform {
struct XmlElement;
}

namespace engine {

class Texture;

// The engine's own pixel font "mini" (native size 8, line height 8, baseline
// 7, 191 glyphs: codes 32-126, 161-255 and the euro sign), for diagnostic
// text such as the statistics overlay. Static members only.
//
// The glyph picture is 128 x 64 pixels of white glyphs on transparency,
// stored as one zlib stream written into 32-bit words most significant byte
// first (the last word padded with zero bytes). Inflated it is 32768 bytes:
// rows from the top, alpha, red, green, blue per pixel. Both the words and
// the font document are drawn at build time by tools/mini_font.
class MiniBitmapFont {
public:
    static constexpr int BITMAP_WIDTH = 128;
    static constexpr int BITMAP_HEIGHT = 64;

    MiniBitmapFont() = default;

    // The compressed glyph picture.
    [[nodiscard]] static std::span<const std::uint32_t> bitmapData();
    // The font document as text.
    [[nodiscard]] static const char* xmlText();
    // A new texture of the glyph picture on every call (no mipmaps, scale 1,
    // "bgra"); it keeps the bitmap for a re-upload after a context loss.
    // MissingContextError without a GPU context.
    [[nodiscard]] static std::shared_ptr<Texture> texture();
    // The font document, parsed on first use; the same object every time.
    [[nodiscard]] static const platform::XmlElement& xml();
};

}  // namespace engine
