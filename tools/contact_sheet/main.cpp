// contact_sheet: draws every region of the given atlases on a grid, each over
// the game's dark background with its name underneath, into one PNG, so the
// art can be reviewed at a glance.
//
//   contact_sheet FONT.ttf OUT_PNG ATLAS0.xml [ATLAS1.xml ...]
//
// Each atlas image is found beside its document (imagePath attribute).
#include "ToolImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A grid step is CELL wide and CELL + LABEL high, 256 by 284 pixels; the background, the picture
// placement and the label position all rely on that same step.
constexpr int CELL = 256;      // pixels per grid cell, picture area
constexpr int LABEL = 28;      // pixels of label below each picture
constexpr int COLUMNS = 10;
constexpr std::uint8_t BACKGROUND[3] = {8, 14, 40};

// One atlas region cut out into its own picture. atlas is the stem of the document's file name, of
// which the label shows just the last character, such as 0 for atlas0.xml.
struct Entry {
    std::string name;
    std::string atlas;
    tools::ToolImage image;
};

// Finds name="value" in the text of one tag and returns the value as written, with XML escapes
// left undecoded. The \b stops a search for x from matching the tail of a longer name such as max.
// A missing attribute gives an empty string, which makes std::stoi throw in readAtlas, so a region
// without its numbers ends the run.
std::string attribute(const std::string& element, const std::string& name) {
    const std::regex re("\\b" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(element, m, re) ? m[1].str() : std::string();
}

std::vector<Entry> readAtlas(const std::string& xmlPath) {
    std::ifstream in(xmlPath);
    if (!in) throw std::runtime_error("cannot read '" + xmlPath + "'");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::regex rootRe("<TextureAtlas[^>]*>");
    std::smatch root;
    if (!std::regex_search(text, root, rootRe)) throw std::runtime_error(xmlPath + ": no TextureAtlas element");
    const auto dir = std::filesystem::path(xmlPath).parent_path();
    // imagePath is taken relative to the document's own directory, not to the working directory.
    const tools::ToolImage atlas = tools::loadPng((dir / attribute(root[0].str(), "imagePath")).string());
    std::vector<Entry> entries;
    const std::regex subRe("<SubTexture[^>]*>");
    // The iterator refers to both text and subRe, so they have to be named objects that outlive
    // the loop.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), subRe); it != std::sregex_iterator(); ++it) {
        const std::string e = (*it)[0].str();
        const int x = std::stoi(attribute(e, "x"));
        const int y = std::stoi(attribute(e, "y"));
        const int w = std::stoi(attribute(e, "width"));
        const int h = std::stoi(attribute(e, "height"));
        Entry entry{attribute(e, "name"), std::filesystem::path(xmlPath).stem().string(), tools::ToolImage(w, h)};
        for (int row = 0; row < h; ++row) {
            // Regions are copied row by row because neighbouring rows in the atlas are a whole
            // atlas width apart, while in the entry they are w pixels apart.
            std::copy_n(atlas.at(x, y + row), static_cast<size_t>(w) * 4, entry.image.at(0, row));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Box-filtered reduction so that large pictures fit a cell.
tools::ToolImage fit(const tools::ToolImage& src, int maxSide) {
    const int longest = std::max(src.width, src.height);
    // Smaller pictures keep their size; nothing is enlarged.
    if (longest <= maxSide) return src;
    // One factor serves both sides, which keeps the proportions: 496x100 with maxSide 248 gives k
    // = 2 and 248x50. The lower bound of 1 below keeps a very thin picture from shrinking to
    // nothing.
    const double k = static_cast<double>(longest) / maxSide;
    const int w = std::max(1, static_cast<int>(src.width / k));
    const int h = std::max(1, static_cast<int>(src.height / k));
    tools::ToolImage out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * k);
            const int y0 = static_cast<int>(y * k);
            // The box covers at least one source pixel, so count is never 0, and it is cut at the
            // source's edge in case rounding carries the last box past it.
            const int x1 = std::min(src.width, std::max(x0 + 1, static_cast<int>((x + 1) * k)));
            const int y1 = std::min(src.height, std::max(y0 + 1, static_cast<int>((y + 1) * k)));
            double sum[4] = {0, 0, 0, 0};
            int count = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p = src.at(sx, sy);
                    const double a = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
                    sum[3] += p[3];
                    ++count;
                }
            }
            std::uint8_t* d = out.at(x, y);
            const double alpha = sum[3] / count;
            // Colour sums are alpha-weighted and divided by the mean alpha, so transparent pixels
            // do not darken edges: an opaque 200 beside a transparent pixel gives 200 / 2 / 0.5 =
            // 200 at alpha 127.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(alpha > 0 ? sum[c] / count / (alpha / 255.0) : 0);
            d[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return out;
}

// Draws text from left to right with x as the pen position, looking up each byte as one character
// code. A character that fails to load is skipped without moving the pen. The sheet's alpha is
// left alone, which suits the opaque background main paints first.
void drawText(tools::ToolImage& sheet, FT_Face face, const std::string& text, int x, int baseline) {
    for (char ch : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            for (unsigned col = 0; col < b.width; ++col) {
                const int px = x + face->glyph->bitmap_left + static_cast<int>(col);
                // bitmap_top counts upwards from the baseline while sheet rows count downwards,
                // hence the subtraction.
                const int py = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) continue;
                const int a = b.buffer[static_cast<long>(row) * b.pitch + col];
                std::uint8_t* d = sheet.at(px, py);
                // Mixes towards light grey 230 by the glyph's coverage: 8 under coverage 128
                // becomes (8 * 127 + 230 * 128) / 255 = 119.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((d[c] * (255 - a) + 230 * a) / 255);
            }
        }
        // FreeType gives the advance in 64ths of a pixel.
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: contact_sheet FONT.ttf OUT_PNG ATLAS.xml...\n";
        return 2;
    }
    // Both start as null so that the catch block can tell which of them were opened before the
    // failure.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    try {
        std::vector<Entry> entries;
        for (int i = 3; i < argc; ++i) {
            auto more = readAtlas(argv[i]);
            std::move(more.begin(), more.end(), std::back_inserter(entries));
        }
        // Sorted across all atlases, so regions of different atlases mix in one alphabetical
        // order.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
            throw std::runtime_error(std::string("cannot open the font '") + argv[1] + "'");
        }
        FT_Set_Pixel_Sizes(face, 0, 15);
        // Rounds up to whole rows: 23 regions need (23 + 9) / 10 = 3. With no regions the sheet
        // has height 0, and encodePng refuses it with an error.
        const int rows = (static_cast<int>(entries.size()) + COLUMNS - 1) / COLUMNS;
        tools::ToolImage sheet(COLUMNS * CELL, rows * (CELL + LABEL));
        for (int y = 0; y < sheet.height; ++y) {
            for (int x = 0; x < sheet.width; ++x) {
                std::uint8_t* p = sheet.at(x, y);
                // checker cells slightly apart so region bounds can be told
                const bool odd = ((x / CELL) + (y / (CELL + LABEL))) % 2 != 0;
                p[0] = static_cast<std::uint8_t>(BACKGROUND[0] + (odd ? 6 : 0));
                p[1] = static_cast<std::uint8_t>(BACKGROUND[1] + (odd ? 6 : 0));
                p[2] = static_cast<std::uint8_t>(BACKGROUND[2] + (odd ? 8 : 0));
                p[3] = 255;
            }
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const int cx = static_cast<int>(i % COLUMNS) * CELL;
            const int cy = static_cast<int>(i / COLUMNS) * (CELL + LABEL);
            // Fitting to CELL - 8 = 248 pixels leaves at least 4 pixels free on each side of the
            // centred picture.
            const tools::ToolImage pic = fit(entries[i].image, CELL - 8);
            sheet.blend(pic, cx + (CELL - pic.width) / 2, cy + (CELL - pic.height) / 2);
            // The size in the label is the region's own, taken before fit reduced it.
            const std::string label = entries[i].name + " " + std::to_string(entries[i].image.width) + "x" +
                                      std::to_string(entries[i].image.height) + " " +
                                      entries[i].atlas.substr(entries[i].atlas.size() - 1);
            drawText(sheet, face, label, cx + 4, cy + CELL + 19);
        }
        tools::savePng(sheet, argv[2]);
        std::cout << "contact sheet " << argv[2] << ": " << entries.size() << " regions\n";
    } catch (const std::exception& e) {
        std::cerr << "contact_sheet: " << e.what() << "\n";
        // The face goes before its library, since FT_Done_FreeType also destroys the faces still
        // open in it.
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
