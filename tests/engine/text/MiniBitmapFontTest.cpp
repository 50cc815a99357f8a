// The built-in font "mini": its stored picture, its document and its glyphs
// drawn on the headless GPU.

#include "engine/display/QuadBatch.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/text/TextField.h"
#include "platform/ByteArray.h"
#include "platform/XmlDocument.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

using test_support::EngineHarness;

// One char element of the font document as numbers. The first four after the id mark a rectangle
// in the picture; the offsets and xadvance are points of the native size. Rows are filled by
// position, so reordering the fields would swap values without a compile error.
struct GlyphRow {
    int id, x, y, width, height, xoffset, yoffset, xadvance;
};

// Keeps document order and repeated ids, so that a test can count the elements before a map keyed
// by id folds duplicates together.
std::vector<GlyphRow> documentRows() {
    std::vector<GlyphRow> rows;
    const platform::XmlElement& root = MiniBitmapFont::xml();
    for (const platform::XmlElement& element : root.children) {
        if (element.name != "chars") continue;
        for (const platform::XmlElement& c : element.children) {
            // Each of the eight attributes must be present, since the result is dereferenced. Text
            // that is not a number becomes 0.
            const auto value = [&](const char* name) { return std::atoi(c.attribute(name)->c_str()); };
            rows.push_back({value("id"), value("x"), value("y"), value("width"), value("height"), value("xoffset"),
                            value("yoffset"), value("xadvance")});
        }
    }
    return rows;
}

// The inflated picture: alpha, red, green, blue per pixel.
std::vector<std::uint8_t> inflatedPicture() {
    platform::ByteArray bytes;
    // The stream's first two bytes sit in the top half of the first word, so the words have to go
    // out high byte first for uncompress to recognise them.
    for (const std::uint32_t word : MiniBitmapFont::bitmapData()) bytes.writeUnsignedInt(word);
    bytes.uncompress();
    return bytes.bytes();
}

TEST(MiniBitmapFont, ThePictureIsOneLevelNineZlibStreamOfTheWholeImage) {
    const auto words = MiniBitmapFont::bitmapData();
    ASSERT_FALSE(words.empty());
    // 78 DA is the zlib header for deflate with a 32K window at the strongest compression setting.
    EXPECT_EQ(words[0] >> 16, 0x78DAu);
    const std::vector<std::uint8_t> picture = inflatedPicture();
    EXPECT_EQ(picture.size(), 32768u);
    EXPECT_EQ(picture.size(), static_cast<std::size_t>(MiniBitmapFont::BITMAP_WIDTH) * MiniBitmapFont::BITMAP_HEIGHT * 4);
}

TEST(MiniBitmapFont, TheDocumentKeepsTheGivenGlyphsWhereTheyBelong) {
    const std::vector<GlyphRow> rows = documentRows();
    // 95 codes from 32 to 126, 95 from 161 to 255 and the euro sign make 191. Together with the
    // comparison of id sets at the end, this count rules out duplicates, which the map and the set
    // would hide.
    ASSERT_EQ(rows.size(), 191u);
    std::map<int, GlyphRow> byId;
    for (const GlyphRow& row : rows) byId[row.id] = row;
    // The space has an empty rectangle, and its yoffset of 127 is why the consistency test exempts
    // it from the offset range.
    const GlyphRow given[] = {
        {32, 6, 56, 0, 0, 0, 127, 3},   {46, 97, 51, 1, 1, 0, 6, 2},   {48, 115, 33, 5, 5, 0, 2, 6},
        {65, 72, 27, 5, 5, 0, 2, 6},    {87, 20, 27, 7, 5, 0, 2, 8},   {97, 67, 45, 4, 4, 0, 3, 5},
        {103, 54, 19, 4, 6, 0, 3, 5},   {8364, 65, 27, 6, 5, 0, 2, 7},
    };
    for (const GlyphRow& g : given) {
        SCOPED_TRACE(g.id);
        // Without this check operator[] would insert a zeroed row for a missing id, and the
        // failures would look like wrong metrics.
        ASSERT_TRUE(byId.contains(g.id));
        const GlyphRow& r = byId[g.id];
        EXPECT_EQ(r.x, g.x);
        EXPECT_EQ(r.y, g.y);
        EXPECT_EQ(r.width, g.width);
        EXPECT_EQ(r.height, g.height);
        EXPECT_EQ(r.xoffset, g.xoffset);
        EXPECT_EQ(r.yoffset, g.yoffset);
        EXPECT_EQ(r.xadvance, g.xadvance);
    }
    // Codes 32-126, 161-255 and the euro sign, once each.
    std::set<int> expected;
    for (int c = 32; c <= 126; ++c) expected.insert(c);
    for (int c = 161; c <= 255; ++c) expected.insert(c);
    expected.insert(8364);
    std::set<int> ids;
    for (const GlyphRow& row : rows) ids.insert(row.id);
    EXPECT_EQ(ids, expected);
}

// Every glyph lies inside the picture, shows pixels of its own in its
// rectangle, and no pixel lies outside every rectangle; the metrics keep to
// the font's rules.
TEST(MiniBitmapFont, GlyphsAndPictureFormOneConsistentPair) {
    const std::vector<GlyphRow> rows = documentRows();
    const std::vector<std::uint8_t> picture = inflatedPicture();
    // One flag per pixel in row order: the pixel at x 5, y 2 has index 2 * 128 + 5 = 261.
    std::vector<bool> covered(128 * 64, false);
    for (const GlyphRow& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, 128);
        // Glyphs must end by row 56 although the picture has 64 rows. With the stray pixel check
        // below, this requires the last eight rows to be transparent.
        EXPECT_LE(r.y + r.height, 56);
        EXPECT_GE(r.xadvance, 2);
        EXPECT_LE(r.xadvance, 10);
        EXPECT_LE(r.width, 9);
        EXPECT_LE(r.height, 9);
        if (r.id != 32) {
            EXPECT_GE(r.yoffset, -2);
            EXPECT_LE(r.yoffset, 7);
        }
        int opaque = 0;
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                covered[static_cast<std::size_t>(y * 128 + x)] = true;
                if (picture[static_cast<std::size_t>(y * 128 + x) * 4] != 0) ++opaque;
            }
        }
        if (r.width > 0 && r.height > 0) {
            EXPECT_GT(opaque, 0);
        }
    }
    for (int i = 0; i < 128 * 64; ++i) {
        if (covered[static_cast<std::size_t>(i)]) continue;
        ASSERT_EQ(picture[static_cast<std::size_t>(i) * 4], 0) << "stray pixel at " << i % 128 << ", " << i / 128;
    }
    // White where opaque, so the text colour tints it.
    for (std::size_t i = 0; i < picture.size(); i += 4) {
        if (picture[i] == 0) continue;
        ASSERT_EQ(picture[i + 1], 0xFF);
        ASSERT_EQ(picture[i + 2], 0xFF);
        ASSERT_EQ(picture[i + 3], 0xFF);
    }
}

TEST(MiniBitmapFont, CapitalsDigitsAndLowerCaseSitOnTheBaseline) {
    std::map<int, GlyphRow> byId;
    for (const GlyphRow& row : documentRows()) byId[row.id] = row;
    for (int c = 'A'; c <= 'Z'; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        // With yoffset 2 and height 5 a capital ends at 7, the font's baseline. Q is one row
        // taller, so its tail reaches 8.
        EXPECT_EQ(byId[c].yoffset, 2);
        EXPECT_EQ(byId[c].height, c == 'Q' ? 6 : 5);
    }
    for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(byId[c].yoffset + byId[c].height, 7) << static_cast<char>(c);
    for (const char c : std::string("acemnorsuvwxz")) {
        SCOPED_TRACE(c);
        EXPECT_EQ(byId[c].yoffset, 3);
        EXPECT_EQ(byId[c].height, 4);
    }
    // These descend two rows below the baseline: g has yoffset 3 and height 6, which ends at 9.
    for (const char c : std::string("gjpqy")) EXPECT_EQ(byId[c].yoffset + byId[c].height, 9) << c;
}

class MiniFontOnGpu : public ::testing::Test {
protected:
    EngineHarness harness{[] {
        EngineHarness::Options options;
        options.width = 128;
        options.height = 64;
        return options;
    }()};
};

TEST_F(MiniFontOnGpu, LoadsAsTheDefaultBitmapFont) {
    BitmapFont font;
    EXPECT_EQ(font.name(), "mini");
    EXPECT_DOUBLE_EQ(font.size(), 8);
    EXPECT_DOUBLE_EQ(font.lineHeight(), 8);
    EXPECT_DOUBLE_EQ(font.baseline(), 7);
    EXPECT_EQ(font.smoothing(), "none");
    BitmapFont other;
    // Two default fonts must not share a texture, or disposing one font would take the texture
    // from the other.
    EXPECT_NE(font.texture(), other.texture());
}

TEST_F(MiniFontOnGpu, OneCapitalAtTheNativeSize) {
    BitmapFont font;
    QuadBatch batch;
    font.fillQuadBatch(batch, 100, 20, "AA", BitmapFont::NATIVE_SIZE, 0xffffff, "left", "top", false);
    ASSERT_EQ(batch.numQuads(), 2);
    const platform::Rectangle first = batch.getQuadBounds(0);
    EXPECT_DOUBLE_EQ(first.x, 0);
    EXPECT_DOUBLE_EQ(first.y, 2);
    EXPECT_DOUBLE_EQ(first.width, 5);
    EXPECT_DOUBLE_EQ(first.height, 5);
    EXPECT_DOUBLE_EQ(batch.getQuadBounds(1).x, 6);  // the pen stood at 6
}

TEST_F(MiniFontOnGpu, AMissingCodeIsSkippedWithAMessage) {
    test_support::LogCapture log;
    BitmapFont font;
    QuadBatch batch;
    // The literal is split because a hex escape runs on over hex digits: unsplit, the last A would
    // be read as part of \xA6. The three bytes are the UTF-8 form of code 8230, which the font
    // does not have.
    font.fillQuadBatch(batch, 100, 20, "A\xE2\x80\xA6" "A", BitmapFont::NATIVE_SIZE, 0xffffff, "left", "top", false);
    EXPECT_EQ(batch.numQuads(), 2);
    EXPECT_EQ(log.count("[Engine] Missing character: 8230"), 1u);
}

// The given glyphs, drawn at four times their size without smoothing, show
// exactly the pixels of their rectangles of the picture.
TEST_F(MiniFontOnGpu, TheGivenGlyphsLandWhereTheDocumentSays) {
    const std::vector<std::uint8_t> picture = inflatedPicture();
    std::map<int, GlyphRow> byId;
    for (const GlyphRow& row : documentRows()) byId[row.id] = row;

    // A negative size is a multiple of the font's native size, so -4 gives 4 * 8 = 32 points and
    // the 128 pixel box holds 32 native units across.
    auto field = std::make_shared<TextField>(128, 64, "0Aag.W\xE2\x82\xAC", "mini", -4, 0xffffff);
    field->setHAlign("left");
    field->setVAlign("top");
    harness.root()->addChild(field);
    const platform::BitmapData& frame = harness.renderFrame();

    // 32 native units per line: the euro sign does not fit after "W" and starts line two.
    struct Drawn {
        int id;
        int penX, lineTop;  // points of the native size
    };
    // Each pen position is the sum of the advances before it: 6 for 0, 6 for A, 5 for a, 5 for g,
    // 2 for the full stop. W takes the pen from 24 to 32, which fills the line, and line two
    // starts one line height of 8 lower.
    const Drawn drawn[] = {{'0', 0, 0}, {'A', 6, 0}, {'a', 12, 0}, {'g', 17, 0}, {'.', 22, 0}, {'W', 24, 0},
                           {8364, 0, 8}};
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.id);
        const GlyphRow& g = byId[d.id];
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const bool opaque = picture[static_cast<std::size_t>((g.y + y) * 128 + g.x + x) * 4] != 0;
                // Each picture pixel becomes a 4 by 4 block on the stage, and adding 2 samples
                // inside it, away from its edges. The left column of W, at pen 24, is read at 24 *
                // 4 + 2 = 98.
                const int sx = (d.penX + g.xoffset + x) * 4 + 2;
                const int sy = (d.lineTop + g.yoffset + y) * 4 + 2;
                ASSERT_TRUE(test_support::pixelNear(frame, sx, sy, opaque ? 0xFFFFFFFF : 0xFF000000))
                    << "glyph pixel " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace engine
