#include "AssetFiles.h"

#include "ui/Language.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>

namespace {

struct Glyph {
    int x, y, width, height, yOffset, xAdvance;
};

class FontAssetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ok = document.load_file(assettest::assetPath("gothic.xml").c_str());
        if (!ok) return;
        for (pugi::xml_node c : document.document_element().child("chars").children("char")) {
            glyphs[c.attribute("id").as_int()] =
                Glyph{c.attribute("x").as_int(),      c.attribute("y").as_int(),       c.attribute("width").as_int(),
                      c.attribute("height").as_int(), c.attribute("yoffset").as_int(), c.attribute("xadvance").as_int()};
        }
    }

    static void expectCovered(const std::u16string& text) {
        for (char16_t c : text) EXPECT_EQ(glyphs.count(c), 1u) << "U+" << std::hex << int(c);
    }

    static inline pugi::xml_document document;
    static inline bool ok = false;
    static inline std::map<int, Glyph> glyphs;
};

TEST_F(FontAssetTest, DocumentHasTheFieldsTheFontReaderNeeds) {
    ASSERT_TRUE(ok);
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.child("info").attribute("face").as_string(), "gothic");
    const double size = root.child("info").attribute("size").as_double();
    EXPECT_GE(size, 50.0);  // the credits set the text at 50 and never scale up
    EXPECT_LE(size, 128.0);
    EXPECT_GE(root.child("common").attribute("lineHeight").as_double(), size);
    EXPECT_GT(root.child("common").attribute("base").as_double(), 0.0);
    EXPECT_GT(glyphs.size(), 190u);
}

TEST_F(FontAssetTest, GlyphsLieInsideTheGlyphSheet) {
    ASSERT_TRUE(ok);
    const assettest::Region& sheet = assettest::atlases().regions.at("gothic");
    for (const auto& [code, g] : glyphs) {
        SCOPED_TRACE(code);
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, sheet.width);
        EXPECT_LE(g.y + g.height, sheet.height);
        EXPECT_GT(g.xAdvance, 0);
    }
    EXPECT_EQ(glyphs.at(' ').width, 0);
}

// A text field that sizes itself takes the bounds of its glyph quads: every
// glyph that draws spans the same lines, from the line's top down past the
// baseline to the descent, so a label's height does not depend on its
// letters. The line holds that span.
TEST_F(FontAssetTest, EveryGlyphSpansTheSameLines) {
    ASSERT_TRUE(ok);
    const pugi::xml_node common = document.document_element().child("common");
    const int base = common.attribute("base").as_int();
    const int lineHeight = common.attribute("lineHeight").as_int();
    const int span = glyphs.at(u'Н').height;
    EXPECT_GT(span, base + base / 8);  // a descent below the baseline
    EXPECT_LE(span, lineHeight);
    for (const auto& [code, g] : glyphs) {
        if (g.width == 0) continue;  // draws nothing (the space)
        SCOPED_TRACE(code);
        EXPECT_EQ(g.yOffset, 0);
        EXPECT_EQ(g.height, span);
    }
}

TEST_F(FontAssetTest, CoversTheRequiredCharacterSets) {
    ASSERT_TRUE(ok);
    std::u16string ascii;
    for (char16_t c = 32; c <= 126; ++c) ascii += c;
    expectCovered(ascii);
    expectCovered(u"àâçèéêëîïôùûüœÀÂÇÈÉÊËÎÏÔÙÛÜŒ«»—");
    std::u16string cyrillic = u"Ёё";
    for (char16_t c = 0x410; c <= 0x44F; ++c) cyrillic += c;
    expectCovered(cyrillic);
}

// Every text of the language tables, in all three languages, can be set.
TEST_F(FontAssetTest, CoversEveryLanguageText) {
    ASSERT_TRUE(ok);
    std::set<char16_t> needed;
    for (const std::string& text : ui::Language::allTexts()) {
        for (char16_t c : assettest::utf16(text)) {
            if (c != u'\n') needed.insert(c);
        }
    }
    for (char16_t c : assettest::utf16("MISSING ID: ")) needed.insert(c);
    EXPECT_GT(needed.size(), 100u);
    for (char16_t c : needed) EXPECT_EQ(glyphs.count(c), 1u) << "U+" << std::hex << int(c);
}

}  // namespace
