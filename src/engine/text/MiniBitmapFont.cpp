/*
 * Unpacks the glyph picture and the font document that are compiled into the program, turning the
 * picture into a texture and the document into a parsed tree.
 */
#include "engine/text/MiniBitmapFont.h"

#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/ByteArray.h"
#include "platform/XmlDocument.h"

#include <cstddef>
#include <vector>

namespace engine {

namespace {

// MINI_FONT_WORDS and MINI_FONT_XML, made at build time.
#include "MiniBitmapFontData.inc"

}  // namespace

std::span<const std::uint32_t> MiniBitmapFont::bitmapData() {
    return MINI_FONT_WORDS;
}

const char* MiniBitmapFont::xmlText() {
    return MINI_FONT_XML;
}

std::shared_ptr<Texture> MiniBitmapFont::texture() {
    platform::ByteArray bytes;
    for (const std::uint32_t word : MINI_FONT_WORDS) bytes.writeUnsignedInt(word);
    bytes.uncompress();

    // Alpha, red, green, blue in; the bitmap holds red, green, blue, alpha.
    const std::vector<std::uint8_t>& argb = bytes.bytes();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(BITMAP_WIDTH) * BITMAP_HEIGHT * 4, 0);
    // Counting whole pixels in the smaller buffer keeps both index ranges valid. The full 32768
    // bytes give 8192 pixels, and shorter data would leave the remaining pixels transparent.
    const std::size_t count = std::min(argb.size(), rgba.size()) / 4;
    for (std::size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = argb[i * 4 + 1];
        rgba[i * 4 + 1] = argb[i * 4 + 2];
        rgba[i * 4 + 2] = argb[i * 4 + 3];
        rgba[i * 4 + 3] = argb[i * 4 + 0];
    }
    auto bitmap = std::make_shared<const platform::BitmapData>(BITMAP_WIDTH, BITMAP_HEIGHT, std::move(rgba));
    return Texture::fromBitmapData(bitmap, false, false, 1.0, "bgra");
}

const platform::XmlElement& MiniBitmapFont::xml() {
    // The local static is parsed on the first call. If parsing throws, it stays uninitialised and
    // the next call tries again.
    static const platform::XmlElement document = platform::XmlDocument::parse(MINI_FONT_XML, "mini font");
    return document;
}

}  // namespace engine
