// Bitmap fonts: reading font documents and laying texts out into glyph quads.

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/BitmapFont.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "support/BoxFont.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

using test_support::EngineHarness;

// One glyph quad as an axis-aligned rectangle: x and y give its top left corner, and y grows
// downwards, so a second line has a larger y than the first.
struct Placed {
    double x, y, width, height;
};

// Fixture whose layout helper turns a text into rectangles that can be compared with plain
// numbers. GoogleTest builds a new fixture object for each test, so no test sees the harness state
// of another.
class BitmapFontTest : public ::testing::Test {
protected:
    EngineHarness harness;

    // The quads the font appends for the text, as rectangles in the box.
    std::vector<Placed> layout(BitmapFont& font, double width, double height, std::string_view text,
                               std::string_view hAlign = "left", std::string_view vAlign = "top",
                               bool autoScale = false, double fontSize = -1, bool kerning = true) {
        // A fresh batch for each call means the result holds only the quads of this text. With the
        // default fontSize of -1 the font is used at its native size; a negative size is a
        // multiple of the native one, as the -2 case below shows.
        QuadBatch batch;
        font.fillQuadBatch(batch, width, height, text, fontSize, 0xffffff, hAlign, vAlign, autoScale, kerning);
        std::vector<Placed> result;
        for (int i = 0; i < batch.numQuads(); ++i) {
            const platform::Rectangle r = batch.getQuadBounds(i);
            result.push_back({r.x, r.y, r.width, r.height});
        }
        // The order is that in which the quads were appended, which lets tests address glyphs by
        // index. Spaces, line ends and characters without a glyph add no entry, so an index counts
        // visible glyphs and not characters.
        return result;
    }
};

// Compares two layouts glyph by glyph, in order. Positions are allowed a tiny tolerance because
// scaling and alignment are floating point arithmetic.
void expectPlaced(const std::vector<Placed>& actual, const std::vector<Placed>& expected) {
    // A fatal assertion leaves only this helper, not the calling test. It has to come first, since
    // the loop indexes both vectors up to the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("glyph " + std::to_string(i));
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
        EXPECT_NEAR(actual[i].width, expected[i].width, 1e-9);
        EXPECT_NEAR(actual[i].height, expected[i].height, 1e-9);
    }
}

TEST_F(BitmapFontTest, LaysTextOutInTheBox) {
    struct Case {
        const char* name;
        const char* text;
        double width, height;
        const char* hAlign;
        const char* vAlign;
        bool autoScale;
        double fontSize;
        std::vector<Placed> expected;
    };
    // At native size a glyph's quad is 8 by 8, set in by 1 and down by 2; the pen moves 10 per
    // character and 12 per line. In "ab cd" the c would span 31 to 39, past 35, so the line breaks
    // at the space. Centring uses the advance width: (35 - 20) / 2 is 7.5, cut to 7, so a lands at
    // 8; vertically (100 - 24) / 2 is 38, plus 2 gives 40. Auto scale ends at 0.5, because at 0.6
    // the right edge is 5.4, still over 5.
    const Case cases[] = {
        {"a word moves whole after a space", "ab cd", 35, 100, "left", "top", false, -1,
         {{1, 2, 8, 8}, {11, 2, 8, 8}, {1, 14, 8, 8}, {11, 14, 8, 8}}},
        {"centred both ways", "ab cd", 35, 100, "center", "center", false, -1,
         {{8, 40, 8, 8}, {18, 40, 8, 8}, {8, 52, 8, 8}, {18, 52, 8, 8}}},
        {"right and bottom", "ab", 100, 100, "right", "bottom", false, -1, {{81, 90, 8, 8}, {91, 90, 8, 8}}},
        {"a word without space breaks between characters", "mnop", 25, 100, "left", "top", false, -1,
         {{1, 2, 8, 8}, {11, 2, 8, 8}, {1, 14, 8, 8}, {11, 14, 8, 8}}},
        {"a tab breaks like a space", "ab\tcd", 35, 100, "left", "top", false, -1,
         {{1, 2, 8, 8}, {11, 2, 8, 8}, {1, 14, 8, 8}, {11, 14, 8, 8}}},
        {"a glyph wider than the box shows nothing", "ab", 5, 100, "left", "top", false, -1, {}},
        {"auto scale shrinks until it fits", "ab", 5, 100, "left", "top", true, -1, {{0.5, 1, 4, 4}, {0.5, 7, 4, 4}}},
        {"no room for a second line", "ab cd", 35, 20, "left", "top", false, -1, {{1, 2, 8, 8}, {11, 2, 8, 8}}},
        {"twice the native size", "ab", 100, 100, "left", "top", false, 20, {{2, 4, 16, 16}, {22, 4, 16, 16}}},
        {"minus two is twice the native size", "ab", 100, 100, "left", "top", false, -2,
         {{2, 4, 16, 16}, {22, 4, 16, 16}}},
        {"carriage return and line feed end two lines", "a\r\nb", 100, 100, "left", "top", false, -1,
         {{1, 2, 8, 8}, {1, 26, 8, 8}}},
        {"line feed", "a\nb", 100, 100, "left", "top", false, -1, {{1, 2, 8, 8}, {1, 14, 8, 8}}},
        {"empty text", "", 100, 100, "left", "top", false, -1, {}},
        {"an unknown alignment aligns left and top", "ab", 100, 100, "justify", "middle", false, -1,
         {{1, 2, 8, 8}, {11, 2, 8, 8}}},
    };
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPlaced(layout(*font, c.width, c.height, c.text, c.hAlign, c.vAlign, c.autoScale, c.fontSize),
                     c.expected);
    }
}

// The amount is added to the pen before the second glyph is placed: 10 - 2 + 1 gives 9 instead of
// 11. A pair is ordered and case-sensitive, so "VA" and "aV" stay at 11.
TEST_F(BitmapFontTest, KerningMovesTheSecondGlyphOfAPair) {
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont({{'A', 'V', -2}});
    struct Case {
        const char* text;
        bool kerning;
        double secondX;
    };
    const Case cases[] = {{"AV", true, 9}, {"AV", false, 11}, {"VA", true, 11}, {"aV", true, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.kerning ? " with kerning" : " without kerning"));
        const std::vector<Placed> placed = layout(*font, 100, 100, c.text, "left", "top", false, -1, c.kerning);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_DOUBLE_EQ(placed[1].x, c.secondX);
    }
    // Kerning at the start of a line has no preceding character.
    const std::vector<Placed> wrapped = layout(*font, 15, 100, "AV", "left", "top", false, -1, true);
    // Even when kerned, V would end at 9 + 8 = 17, beyond the width of 15, so it wraps. On its new
    // line it starts at 1, not at -1, because the amount of -2 must not carry over the break.
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_DOUBLE_EQ(wrapped[1].x, 1);
    EXPECT_DOUBLE_EQ(wrapped[1].y, 14);
}

// The line is broken at the space even though a character without glyph lies
// between the space and the overflowing glyph: "ab" stays whole on line one.
TEST_F(BitmapFontTest, AMissingCharacterBeforeALineBreakDropsNoVisibleGlyph) {
    test_support::LogCapture log;
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont();
    // The literal is split after \xA6 because d is a hexadecimal digit and would otherwise be read
    // as part of the escape. The three bytes are the UTF-8 form of code point 8230.
    const std::string text = "ab c\xE2\x80\xA6" "d";  // a b space c … d; … has no glyph
    // The d would span 41 to 49 in a box of 45, which forces the break. Going back to the space
    // must remove only c, the one glyph placed since; counting the skipped character as well would
    // also take b away.
    expectPlaced(layout(*font, 45, 100, text),
                 {{1, 2, 8, 8}, {11, 2, 8, 8}, {1, 14, 8, 8}, {11, 14, 8, 8}});
    // The count is a lower bound because the text after the space is laid out again on the second
    // line, so the same character can be reported more than once.
    EXPECT_GE(log.count("[Engine] Missing character: 8230"), 1u);
}

TEST_F(BitmapFontTest, AMissingCharacterIsSkippedWithAMessage) {
    test_support::LogCapture log;
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont();
    // The skipped character takes no room either: b stands at 11, just where it would be in "ab".
    expectPlaced(layout(*font, 100, 100, "a#b"), {{1, 2, 8, 8}, {11, 2, 8, 8}});
    EXPECT_EQ(log.count("[Engine] Missing character: 35"), 1u);
}

TEST_F(BitmapFontTest, FillQuadBatchRefusesMoreGlyphsThanABatchHolds) {
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont();
    QuadBatch batch;
    // The box is wide enough to keep everything on one line, 8192 times 10 being 81920, so neither
    // wrapping nor height can reduce the number of quads. This is the largest text accepted.
    font->fillQuadBatch(batch, 1e6, 100, std::string(8192, 'a'), -1, 0xffffff, "left", "top", false);
    EXPECT_EQ(batch.numQuads(), 8192);

    QuadBatch tooMany;
    try {
        font->fillQuadBatch(tooMany, 1e6, 100, std::string(8193, 'a'), -1, 0xffffff, "left", "top", false);
        // FAIL returns from the test body and does not throw, so the catch block cannot swallow
        // it.
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Bitmap Font text is limited to 8192 characters.");
    }
    // The refusal comes before anything is appended, so the caller's batch is not left half
    // filled.
    EXPECT_EQ(tooMany.numQuads(), 0);
}

TEST_F(BitmapFontTest, CreateSpritePlacesOneColouredImagePerGlyph) {
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont();
    const std::shared_ptr<Sprite> sprite = font->createSprite(35, 100, "ab cd", -1, 0xff0000, "left", "top", false);
    ASSERT_EQ(sprite->numChildren(), 4);
    // Index 2 is c, not the space, since the space gets no child. It also shows that wrapping
    // works as in fillQuadBatch: c opens the second line at 1, 14.
    const std::shared_ptr<DisplayObject> c = sprite->getChildAt(2);
    EXPECT_DOUBLE_EQ(c->x(), 1);
    EXPECT_DOUBLE_EQ(c->y(), 14);
    EXPECT_EQ(std::static_pointer_cast<Image>(c)->color(), 0xff0000u);
}

TEST_F(BitmapFontTest, ReadsTheDocumentInPointsOfTheTexture) {
    // Scale 2: every length in the document is halved.
    const std::string xml =
        "<font><info face=\"big\" size=\"64\"/><common lineHeight=\"80\" base=\"60\"/><chars>"
        "<char id=\"65\" x=\"10\" y=\"4\" width=\"20\" height=\"16\" xoffset=\"2\" yoffset=\"6\" xadvance=\"30\"/>"
        "</chars></font>";
    BitmapFont font(test_support::boxFontTexture(2.0), xml);
    EXPECT_EQ(font.name(), "big");
    EXPECT_DOUBLE_EQ(font.size(), 32);
    EXPECT_DOUBLE_EQ(font.lineHeight(), 40);
    EXPECT_DOUBLE_EQ(font.baseline(), 30);
    const BitmapChar* glyph = font.getChar(65);
    ASSERT_NE(glyph, nullptr);
    EXPECT_DOUBLE_EQ(glyph->xAdvance(), 15);
    EXPECT_DOUBLE_EQ(glyph->xOffset(), 1);
    EXPECT_DOUBLE_EQ(glyph->yOffset(), 3);
    EXPECT_DOUBLE_EQ(glyph->width(), 10);
    EXPECT_DOUBLE_EQ(glyph->height(), 8);
    const auto* sub = dynamic_cast<const SubTexture*>(glyph->texture().get());
    ASSERT_NE(sub, nullptr);
    // The clipping is stored as fractions of the parent texture, so it is multiplied by the
    // parent's size to get points: x 10 and y 4 in the document become 5 and 2.
    EXPECT_DOUBLE_EQ(sub->clipping().x * sub->parent()->width(), 5);
    EXPECT_DOUBLE_EQ(sub->clipping().y * sub->parent()->height(), 2);
}

TEST_F(BitmapFontTest, AnInvalidSizeIsWarnedAboutAndRepaired) {
    struct Case {
        const char* size;
        double expected;
        bool warned;
    };
    // A negative size loses its sign and zero becomes 16, both with a warning. Text that is not a
    // number gives NaN, which passes without one.
    const Case cases[] = {{"-32", 32, true}, {"0", 16, true}, {"12", 12, false}, {"big", NAN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test_support::LogCapture log;
        const std::string xml = std::string("<font><info face=\"gothic\" size=\"") + c.size +
                                "\"/><common lineHeight=\"10\"/></font>";
        BitmapFont font(test_support::boxFontTexture(), xml);
        // NaN is unequal to itself, so an equality check could never succeed here and isnan has to
        // be used.
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(font.size()));
        else EXPECT_DOUBLE_EQ(font.size(), c.expected);
        EXPECT_EQ(log.count("[Engine] Warning: invalid font size in 'gothic' font."), c.warned ? 1u : 0u);
    }
}

// The info element has no size, so the font's size is NaN. Three glyphs need only 30 of the 100
// points, so the empty result is due to the size and not to the box. Auto scale is on because its
// shrinking loop must also end when comparisons with NaN are false.
TEST_F(BitmapFontTest, ASizeThatIsNotANumberPlacesNothingAndEnds) {
    BitmapFont font(test_support::boxFontTexture(),
                    "<font><info face=\"x\"/><common lineHeight=\"12\"/><chars>"
                    "<char id=\"97\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xadvance=\"10\"/></chars></font>");
    EXPECT_TRUE(layout(font, 100, 100, "aaa", "left", "top", true).empty());
}

TEST_F(BitmapFontTest, KerningIsStoredInTheSecondGlyph) {
    const std::shared_ptr<BitmapFont> font = test_support::makeBoxFont({{65, 86, -2}, {65, 999, -5}});
    // The lookup goes from the second glyph, V, with the code of the one before it, A. A preceding
    // character without a pair yields 0, so layout can add the result without a check.
    EXPECT_DOUBLE_EQ(font->getChar(86)->getKerning(65), -2);
    EXPECT_DOUBLE_EQ(font->getChar(86)->getKerning(66), 0);
    EXPECT_DOUBLE_EQ(font->getChar(65)->getKerning(65), 0);
    EXPECT_EQ(font->getChar(999), nullptr);  // the pair of a missing glyph was dropped
}

TEST_F(BitmapFontTest, SmoothIsNoneOnlyForZero) {
    struct Case {
        const char* info;
        const char* expected;
    };
    // A missing attribute counts as smooth, so only an explicit zero turns filtering off.
    const Case cases[] = {{"smooth=\"0\"", "none"}, {"smooth=\"1\"", "bilinear"}, {"", "bilinear"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        BitmapFont font(test_support::boxFontTexture(), test_support::boxFontXml({}, 1.0, c.info));
        EXPECT_EQ(font.smoothing(), c.expected);
    }
}

// Without a document the font falls back to fixed metrics and has no glyphs, so getChar returns
// null even for plain letters.
TEST_F(BitmapFontTest, ATextureAloneGivesAFontWithoutGlyphs) {
    BitmapFont font(test_support::boxFontTexture());
    EXPECT_EQ(font.name(), "unknown");
    EXPECT_DOUBLE_EQ(font.size(), 14);
    EXPECT_DOUBLE_EQ(font.lineHeight(), 14);
    EXPECT_EQ(font.getChar('a'), nullptr);
}

TEST_F(BitmapFontTest, BadDocumentsGiveClearErrors) {
    try {
        BitmapFont font(test_support::boxFontTexture(), std::string_view("<font><info face="));
        FAIL() << "no error";
    } catch (const Error& e) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the rest of the message is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid font document: ", 0), 0u) << e.what();
    }
    try {
        // The document is valid here, so the null texture is the only possible cause of the error.
        BitmapFont font(nullptr, test_support::boxFontXml());
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Texture cannot be null");
    }
    // Values that are not plain numbers are read by their leading number
    // ("10.5px" is 10.5, id "0x62" is 'b'), an integer without one is 0 (id
    // "x"); nothing breaks.
    BitmapFont odd(test_support::boxFontTexture(),
                   "<font><info face=\"odd\" size=\"10\"/><common lineHeight=\"12\"/><chars>"
                   "<char id=\"x\" x=\"-5\" y=\"a\" width=\"-3\" height=\"\" xadvance=\"1e400\"/>"
                   "<char id=\"0x62\" x=\" 9\" y=\"0\" width=\"8\" height=\"8\" xadvance=\"10.5px\"/>"
                   "</chars><kernings><kerning first=\"q\" second=\"zz\" amount=\"-\"/></kernings></font>");
    ASSERT_NE(odd.getChar(0), nullptr);
    ASSERT_NE(odd.getChar('b'), nullptr);
    EXPECT_DOUBLE_EQ(odd.getChar('b')->xAdvance(), 10.5);
    // The explicit length of 3 keeps the zero byte in the text; without it the string would end
    // after the first b. The zero selects the glyph stored under id 0, whose odd measures thus go
    // through layout. Only the absence of an exception is checked, not the positions.
    EXPECT_NO_THROW((void)layout(odd, 100, 100, std::string("b\0b", 3)));
}

}  // namespace
}  // namespace engine
