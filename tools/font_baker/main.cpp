// font_baker: renders a TrueType font with FreeType into a sheet of white
// glyphs on transparency and writes the matching bitmap-font document.
//
//   font_baker FONT.ttf PIXEL_SIZE FACE_NAME OUT_PNG OUT_XML [TEXT_FILE...]
//
// The baked set is ASCII 32-126, the French letters in both cases, the usual
// typographic marks, Russian Cyrillic in both cases, and every character that
// occurs in the given UTF-8 text files (the language tables), so no text the
// game shows can miss a glyph. A character the font lacks is an error.
//
// Every glyph that draws is one rectangle of the same height, from the top
// of the line (yoffset 0) down to the font's descent, padded with
// transparent rows above and below its ink. A text field that sizes itself
// takes the bounds of its glyph quads, so a label is then as tall as any
// other label of one line, whatever letters it holds: the feet of Д, Ц and
// Щ, descenders and accents change nothing. The line's top is the top of
// the tallest glyph (accented capitals), and the span reaches below the
// font's descent only when some glyph's ink does, so no ink lies outside
// its rectangle.
#include "ToolImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int SHEET_WIDTH = 1024;  // pixels; the height is the smallest that fits
constexpr int GLYPH_BORDER = 1;    // transparent pixels kept inside each glyph rectangle
constexpr int GLYPH_GAP = 4;       // transparent pixels between glyph rectangles (mipmaps)
// Pixels at least between the deepest descender and the next line's tallest
// glyph. Below a text's last line the same room is left inside its box, and
// it is what keeps the speech box's text clear of the outline that runs
// along the bottom of its text band (assets/art/generate_art.py).
constexpr int LINE_GAP = 12;

struct Glyph {
    char32_t code = 0;
    tools::ToolImage image;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int x = 0;
    int y = 0;
    int top = 0;  // pixels from the baseline up to the top of image (border included)
};

std::set<char32_t> baseCharset() {
    std::set<char32_t> set;
    for (char32_t c = 32; c <= 126; ++c) set.insert(c);
    for (char32_t c : std::u32string(U"àâæçèéêëîïôœùûüÿÀÂÆÇÈÉÊËÎÏÔŒÙÛÜŸ«»—–’‘“”…№")) set.insert(c);
    for (char32_t c = 0x410; c <= 0x44F; ++c) set.insert(c);  // А-Я, а-я
    set.insert(0x401);                                          // Ё
    set.insert(0x451);                                          // ё
    return set;
}

// Decodes UTF-8; throws on malformed input so a broken text file is noticed.
void addUtf8(const std::string& text, const std::string& source, std::set<char32_t>& set) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        int extra = 0;
        if (b < 0x80) {
            code = b;
        } else if ((b & 0xE0) == 0xC0) {
            code = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            code = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            code = b & 0x07;
            extra = 3;
        } else {
            throw std::runtime_error(source + ": invalid UTF-8 at byte " + std::to_string(i));
        }
        if (i + static_cast<size_t>(extra) >= text.size()) {
            throw std::runtime_error(source + ": truncated UTF-8 at byte " + std::to_string(i));
        }
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) throw std::runtime_error(source + ": invalid UTF-8 at byte " + std::to_string(i));
            code = (code << 6) | (c & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        if (code < 32) continue;
        if (code > 0xFFFF) {
            throw std::runtime_error(source + ": a character beyond U+FFFF at byte " + std::to_string(i) +
                                     "; the font document addresses 16-bit codes only");
        }
        set.insert(code);
    }
}

Glyph renderGlyph(FT_Face face, char32_t code) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        std::ostringstream message;
        message << "the font has no glyph for U+" << std::hex << std::uppercase << static_cast<unsigned>(code);
        throw std::runtime_error(message.str());
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        throw std::runtime_error("FreeType cannot render U+" + std::to_string(code));
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    glyph.code = code;
    glyph.xAdvance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    if (bitmap.width == 0 || bitmap.rows == 0) return glyph;  // draws nothing (space)
    const int w = static_cast<int>(bitmap.width) + 2 * GLYPH_BORDER;
    const int h = static_cast<int>(bitmap.rows) + 2 * GLYPH_BORDER;
    glyph.image = tools::ToolImage(w, h);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
            std::uint8_t* p = glyph.image.at(static_cast<int>(x) + GLYPH_BORDER, static_cast<int>(y) + GLYPH_BORDER);
            p[0] = p[1] = p[2] = 255;
            p[3] = bitmap.buffer[static_cast<long>(y) * bitmap.pitch + x];
        }
    }
    glyph.xOffset = slot->bitmap_left - GLYPH_BORDER;
    glyph.top = slot->bitmap_top + GLYPH_BORDER;
    return glyph;
}

// Puts the glyph's ink into a rectangle of `span` rows whose first row is
// the line's top, `base` rows above the baseline; yoffset is then 0.
void padToSpan(Glyph& glyph, int base, int span) {
    if (glyph.image.width == 0) return;
    const int inkTop = base - glyph.top;
    if (inkTop < 0 || inkTop + glyph.image.height > span) {
        throw std::runtime_error("a glyph reaches outside the line span: U+" + std::to_string(glyph.code));
    }
    tools::ToolImage padded(glyph.image.width, span);
    padded.blit(glyph.image, 0, inkTop);
    glyph.image = std::move(padded);
    glyph.top = base;
    glyph.yOffset = 0;
}

int packSheet(std::vector<Glyph>& glyphs) {
    for (int height = 64; height <= 4096; height += 64) {
        std::vector<stbrp_node> nodes(SHEET_WIDTH);
        stbrp_context context;
        stbrp_init_target(&context, SHEET_WIDTH, height, nodes.data(), SHEET_WIDTH);
        std::vector<stbrp_rect> rects;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i].image.width == 0) continue;
            stbrp_rect r{};
            r.id = static_cast<int>(i);
            r.w = glyphs[i].image.width + GLYPH_GAP;
            r.h = glyphs[i].image.height + GLYPH_GAP;
            rects.push_back(r);
        }
        if (stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 0) continue;
        int used = 0;
        for (const stbrp_rect& r : rects) {
            Glyph& g = glyphs[static_cast<size_t>(r.id)];
            g.x = r.x + GLYPH_GAP / 2;
            g.y = r.y + GLYPH_GAP / 2;
            used = std::max(used, r.y + r.h);
        }
        return used;
    }
    throw std::runtime_error("the glyphs do not fit a 1024 x 4096 sheet; lower the pixel size");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: font_baker FONT.ttf PIXEL_SIZE FACE_NAME OUT_PNG OUT_XML [TEXT_FILE...]\n";
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    try {
        const int pixelSize = std::stoi(argv[2]);
        std::set<char32_t> charset = baseCharset();
        for (int i = 6; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) throw std::runtime_error(std::string("cannot read '") + argv[i] + "'");
            addUtf8(std::string(std::istreambuf_iterator<char>(in), {}), argv[i], charset);
        }
        if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(library, argv[1], 0, &face) != 0) {
            throw std::runtime_error(std::string("cannot open the font '") + argv[1] + "'");
        }
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            throw std::runtime_error("cannot set the pixel size");
        }
        std::vector<Glyph> glyphs;
        for (char32_t code : charset) glyphs.push_back(renderGlyph(face, code));

        // The line must hold every baked glyph: accented capitals (É, È, Й, Ё)
        // rise above the face's ascender, so the base moves down by the
        // overshoot and the line grows by it (and further if a descender
        // would reach below the line). Then no glyph starts above its line's
        // top, an auto-sized box holds the whole text, and in running text
        // an accent stays clear of the descenders of the line above.
        const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
        const int descent = -static_cast<int>(face->size->metrics.descender >> 6);  // pixels below the baseline
        int tallest = ascender;
        int deepest = descent;
        for (const Glyph& g : glyphs) {
            if (g.image.width == 0) continue;
            tallest = std::max(tallest, g.top);
            deepest = std::max(deepest, g.image.height - g.top);
        }
        const int base = tallest;
        const int span = base + deepest;  // every glyph rectangle's height, pixels from the line's top
        const int lineHeight =
            std::max(static_cast<int>(face->size->metrics.height >> 6) + (tallest - ascender), span + LINE_GAP);
        for (Glyph& g : glyphs) padToSpan(g, base, span);

        const int sheetHeight = packSheet(glyphs);
        tools::ToolImage sheet(SHEET_WIDTH, sheetHeight);
        for (const Glyph& g : glyphs) {
            if (g.image.width > 0) sheet.blit(g.image, g.x, g.y);
        }
        tools::savePng(sheet, argv[4]);
        std::ostringstream xml;
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<font>\n";
        xml << "  <info face=\"" << argv[3] << "\" size=\"" << pixelSize << "\" bold=\"0\" italic=\"0\" smooth=\"1\"/>\n";
        xml << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base << "\" scaleW=\"" << SHEET_WIDTH
            << "\" scaleH=\"" << sheetHeight << "\" pages=\"1\" packed=\"0\"/>\n";
        xml << "  <chars count=\"" << glyphs.size() << "\">\n";
        for (const Glyph& g : glyphs) {
            xml << "    <char id=\"" << static_cast<unsigned>(g.code) << "\" x=\"" << g.x << "\" y=\"" << g.y
                << "\" width=\"" << g.image.width << "\" height=\"" << g.image.height << "\" xoffset=\"" << g.xOffset
                << "\" yoffset=\"" << g.yOffset << "\" xadvance=\"" << g.xAdvance << "\"/>\n";
        }
        xml << "  </chars>\n";
        std::vector<std::string> kernings;
        if (FT_HAS_KERNING(face)) {
            for (const Glyph& first : glyphs) {
                for (const Glyph& second : glyphs) {
                    FT_Vector delta{};
                    FT_Get_Kerning(face, FT_Get_Char_Index(face, first.code), FT_Get_Char_Index(face, second.code),
                                   FT_KERNING_DEFAULT, &delta);
                    const long amount = std::lround(delta.x / 64.0);
                    if (amount == 0) continue;
                    kernings.push_back("    <kerning first=\"" + std::to_string(first.code) + "\" second=\"" +
                                       std::to_string(second.code) + "\" amount=\"" + std::to_string(amount) + "\"/>\n");
                }
            }
        }
        xml << "  <kernings count=\"" << kernings.size() << "\">\n";
        for (const std::string& k : kernings) xml << k;
        xml << "  </kernings>\n</font>\n";
        std::ofstream out(argv[5], std::ios::binary);
        out << xml.str();
        if (!out) throw std::runtime_error(std::string("cannot write '") + argv[5] + "'");
        std::cout << "font " << argv[3] << ": " << glyphs.size() << " glyphs, " << kernings.size()
                  << " kerning pairs, sheet " << SHEET_WIDTH << " x " << sheetHeight << "\n";
    } catch (const std::exception& e) {
        std::cerr << "font_baker: " << e.what() << "\n";
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
