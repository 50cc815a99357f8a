// The platform text renderer: font choice, measuring, wrapping and drawing.

#include "platform/BitmapData.h"
#include "platform/TextRenderer.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <string>

namespace platform {
namespace {

// White by default, which lets the drawing test compare lit pixels with 0xFFFFFF.
TextRenderer::TextFormat format(const std::string& font, double size = 16) {
    TextRenderer::TextFormat f;
    f.font = font;
    f.size = size;
    f.color = 0xFFFFFF;
    return f;
}

// Sets up the caller's renderer in place and returns the same reference. Word wrap is on, so the
// width decides how many lines the text takes.
TextRenderer& prepared(TextRenderer& renderer, const std::string& font, std::string_view text, bool embed,
                       double width = 400) {
    renderer.setDefaultTextFormat(format(font));
    renderer.setWidth(width);
    renderer.setHeight(200);
    renderer.setMultiline(true);
    renderer.setWordWrap(true);
    renderer.setText(text);
    renderer.setEmbedFonts(embed);
    return renderer;
}

TEST(TextRenderer, EmbeddedFontsAreFoundByFamilyIgnoringCase) {
    TextRenderer renderer;
    prepared(renderer, "comfortaa", "Text", true);
    EXPECT_GT(renderer.textWidth(), 0);
    EXPECT_EQ(renderer.fontFamily(), "Comfortaa");
}

// With embedded fonts only there is no fallback: an unknown family measures as zero instead of
// being replaced, unlike the device font case below.
TEST(TextRenderer, AFamilyThatIsNotEmbeddedLaysOutNothingWithEmbeddedFontsOnly) {
    TextRenderer renderer;
    prepared(renderer, "No Such Family 8d1f", "Text", true);
    EXPECT_EQ(renderer.textWidth(), 0);
    EXPECT_EQ(renderer.textHeight(), 0);
}

// fontconfig would offer a substitute for any name; only the very family
// counts, else the embedded fallback font is used.
TEST(TextRenderer, DeviceFontsAreTakenOnlyForTheirOwnFamily) {
    TextRenderer renderer;
    prepared(renderer, "No Such Family 8d1f", "Text", false);
    EXPECT_GT(renderer.textWidth(), 0);
    EXPECT_EQ(renderer.fontFamily(), "Comfortaa");

    // A family the machine has (whatever fontconfig lists first), if any.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string family;
    // Stops at the first family that is not Comfortaa. That one is passed over because it is also
    // the fallback, so getting it back would not show that a device font was taken.
    for (int i = 0; fonts && i < fonts->nfont && family.empty(); ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(name)) != "Comfortaa")
            family = reinterpret_cast<const char*>(name);
    }
    // The names belong to the patterns in this set, so the family had to be copied into a
    // std::string before the set is destroyed.
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (family.empty()) GTEST_SKIP() << "no device font besides the fallback";
    TextRenderer device;
    prepared(device, family, "Text", false);
    EXPECT_EQ(device.fontFamily(), family);
}

TEST(TextRenderer, WrapsAtWordsAndBreaksAtLineFeedsAndCarriageReturns) {
    TextRenderer one;
    prepared(one, "Comfortaa", "word", true);
    TextRenderer two;
    prepared(two, "Comfortaa", "word\nword", true);
    const double lineHeight = one.textHeight();
    // The first line and each further line may differ in height, so both are measured here instead
    // of being assumed. Three lines are then expected to be lineHeight + 2 * lineSkip high.
    const double lineSkip = two.textHeight() - lineHeight;
    ASSERT_GT(lineHeight, 0);
    ASSERT_GT(lineSkip, 0);
    struct Case {
        const char* text;
        double width;
        int lines;
    };
    // A carriage return followed by a line feed is one break, giving 2 lines, while two line feeds
    // leave an empty line between them, giving 3. At width 60 each of the three words gets its own
    // line.
    const Case cases[] = {{"one two three", 400, 1}, {"one two three", 60, 3}, {"a\nb", 400, 2},
                          {"a\rb", 400, 2},         {"a\r\nb", 400, 2},      {"a\n\nb", 400, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextRenderer renderer;
        prepared(renderer, "Comfortaa", c.text, true, c.width);
        EXPECT_DOUBLE_EQ(renderer.textHeight(), lineHeight + (c.lines - 1) * lineSkip);
        // The text may use the width less a gutter of 2 pixels on either side, so a box of 60
        // leaves 56.
        EXPECT_LE(renderer.textWidth(), c.width - 4);
    }
    // A word wider than the box breaks between characters.
    TextRenderer narrow;
    prepared(narrow, "Comfortaa", "Unbreakableword", true, 30);
    // At least three lines: the box of 30 leaves 26 pixels for a word without any space to wrap
    // at.
    EXPECT_GE(narrow.textHeight(), lineHeight + 2 * lineSkip);
    EXPECT_LE(narrow.textWidth(), 26);
}

TEST(TextRenderer, DrawsTheTextInItsColourInsideTheGutter) {
    TextRenderer renderer;
    prepared(renderer, "Comfortaa", "Hi", true, 100);
    BitmapData bitmap(100, 40, true, 0);
    renderer.draw(bitmap, 0, 0);
    int lit = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            const std::uint32_t p = bitmap.getPixel32(x, y);
            // Alpha is the top byte. Pixels less than half opaque, such as the faint edges of
            // glyphs, are left out of the checks.
            if ((p >> 24) < 0x80) continue;
            ++lit;
            EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_GE(x, 2);
            // The cast drops the fraction of the width and the + 1 makes up for it: with a width
            // of 20.6 the last column allowed is 22.
            EXPECT_LT(x, 2 + static_cast<int>(renderer.textWidth()) + 1);
        }
    }
    // Without this the loop would also pass on a bitmap where nothing was drawn.
    EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace platform
