// Text fields drawn by the platform's text renderer (embedded fonts only, so
// that the pixels do not depend on the machine's fonts).

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/text/TextField.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/TextRenderer.h"
#include "support/BoxFont.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using test_support::EngineHarness;

constexpr const char* FONT = "Comfortaa";  // the embedded fallback font

// Sets only the stage size; the other options keep their defaults.
EngineHarness::Options stageOf(int width, int height) {
    EngineHarness::Options options;
    options.width = width;
    options.height = height;
    return options;
}

class NativeText : public ::testing::Test {
protected:
    EngineHarness harness{stageOf(200, 100)};

    // The renderer's own measure of the text, for the expected sizes.
    static std::pair<double, double> measured(std::string_view text, double size, double width = 2147483647) {
        platform::TextRenderer renderer;
        platform::TextRenderer::TextFormat format;
        format.font = FONT;
        format.size = size;
        format.kerning = true;
        renderer.setDefaultTextFormat(format);
        // The default width is the largest 32-bit int, so although word wrap is on, the callers
        // here get the measure of a single unwrapped line.
        renderer.setWidth(width);
        renderer.setHeight(2147483647);
        renderer.setMultiline(true);
        renderer.setWordWrap(true);
        renderer.setEmbedFonts(true);
        renderer.setText(text);
        return {renderer.textWidth(), renderer.textHeight()};
    }
};

TEST_F(NativeText, TheEmbeddedFallbackFontIsKnownByItsFamily) {
    const std::vector<std::string> families = platform::TextRenderer::embeddedFamilies();
    // Must stop the test when the list is empty, because front() on an empty vector is undefined.
    ASSERT_FALSE(families.empty());
    EXPECT_EQ(families.front(), FONT);
}

TEST_F(NativeText, RendersReadableTextIntoItsTexture) {
    auto field = std::make_shared<TextField>(180, 40, "Hello", FONT, 24, 0xffffff);
    field->setX(10);
    field->setY(30);
    harness.root()->addChild(field);
    const platform::BitmapData& frame = harness.renderFrame();

    // A field takes one of two paths: rendered text owns an image and no quad batch, composed
    // bitmap text the reverse.
    ASSERT_TRUE(field->isRenderedText());
    ASSERT_NE(field->image(), nullptr);
    EXPECT_EQ(field->quadBatch(), nullptr);
    EXPECT_DOUBLE_EQ(field->image()->texture()->width(), 180);
    EXPECT_DOUBLE_EQ(field->image()->texture()->height(), 40);
    EXPECT_EQ(field->image()->texture()->format(), "bgraPacked4444");

    // Lit pixels lie inside the text bounds (centred), and there are plenty.
    const platform::Rectangle bounds = field->textBounds();
    const auto [textWidth, textHeight] = measured("Hello", 24);
    EXPECT_DOUBLE_EQ(bounds.width, textWidth);
    EXPECT_DOUBLE_EQ(bounds.height, textHeight);
    // No alignment was set, so this also pins centring as the default in both directions. The
    // tolerance absorbs rounding in the halved difference.
    EXPECT_NEAR(bounds.x, (180 - textWidth) / 2, 1e-9);
    EXPECT_NEAR(bounds.y, (40 - textHeight) / 2, 1e-9);
    int lit = 0;
    int stray = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The text is white on black, so the lowest byte, blue, serves as brightness. Pixels
            // below half, such as faint smoothed edges, are ignored.
            if ((frame.getPixel32(x, y) & 0xFF) < 0x80) continue;
            // Takes the pixel's centre into the field's own coordinates, in which textBounds is
            // given: stage pixel 10 becomes 0.5, just inside the left edge.
            const double lx = x + 0.5 - 10;
            const double ly = y + 0.5 - 30;
            // Glyph edges may spill a little over the measured bounds, hence a margin of 2 pixels
            // sideways and 3 up and down.
            const bool inside = lx >= bounds.x - 2 && lx <= bounds.right() + 2 && ly >= bounds.y - 3 &&
                                ly <= bounds.bottom() + 3;
            (inside ? lit : stray)++;
        }
    }
    EXPECT_GT(lit, 60);
    EXPECT_EQ(stray, 0);
}

TEST_F(NativeText, AutoSizeBothDirectionsFitsTheBoxAroundTheText) {
    auto field = std::make_shared<TextField>(10, 10, "Auto sized", FONT, 16, 0x000000);
    field->setAutoSize(TextFieldAutoSize::BOTH_DIRECTIONS);
    const auto [textWidth, textHeight] = measured("Auto sized", 16);
    ASSERT_GT(textWidth, 0);
    // The text starts at 2 in both directions. The box adds 5 to the width and 4 to the height and
    // rounds up, so a measured width of 80.3 gives 86, while the text bounds below keep the
    // unrounded width.
    EXPECT_DOUBLE_EQ(field->width(), std::ceil(textWidth + 5));
    EXPECT_DOUBLE_EQ(field->height(), std::ceil(textHeight + 4));
    const platform::Rectangle bounds = field->textBounds();
    EXPECT_DOUBLE_EQ(bounds.x, 2);
    EXPECT_DOUBLE_EQ(bounds.y, 2);
    EXPECT_DOUBLE_EQ(bounds.width, textWidth);
}

TEST_F(NativeText, TheBoxDropsTheFractionsTheBitmapLost) {
    struct Case {
        double width, height;
        double expectedWidth, expectedHeight;
    };
    // A rendered field's box is cut to whole pixels and is at least 1 by 1, so 0 becomes 1 and
    // 100.7 becomes 100. No redraw is called: the getters must already report the settled size.
    const Case cases[] = {{0, 0, 1, 1}, {100.7, 20.2, 100, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto field = std::make_shared<TextField>(10, 10, "x", FONT);
        field->setWidth(c.width);
        field->setHeight(c.height);
        EXPECT_DOUBLE_EQ(field->width(), c.expectedWidth);
        EXPECT_DOUBLE_EQ(field->height(), c.expectedHeight);
    }
}

TEST_F(NativeText, VerticalAlignmentPlacesTheTextBounds) {
    const auto [textWidth, textHeight] = measured("Hi", 12);
    struct Case {
        const char* vAlign;
        double y;
    };
    // Top and bottom keep a gap of 2 to the box, centring splits the free space evenly. For a text
    // 14 high the three positions would be 2, 13 and 24.
    const Case cases[] = {{"top", 2}, {"center", (40 - textHeight) / 2}, {"bottom", 40 - textHeight - 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vAlign);
        auto field = std::make_shared<TextField>(100, 40, "Hi", FONT, 12);
        field->setVAlign(c.vAlign);
        EXPECT_DOUBLE_EQ(field->textBounds().y, c.y);
    }
}

TEST_F(NativeText, AutoScaleShrinksTheFontUntilTheTextFits) {
    auto field = std::make_shared<TextField>(60, 30, "Shrinking", FONT, 40);
    field->setAutoScale(true);
    const platform::Rectangle bounds = field->textBounds();
    // Guards against a text that meets the limits below by vanishing. Those limits leave 2 free on
    // each side, so 56 by 26 remains of the box.
    EXPECT_GT(bounds.width, 0);
    EXPECT_LE(bounds.width, 60 - 4);
    EXPECT_LE(bounds.height, 30 - 4);
    // Without auto scale the same text overflows.
    auto unscaled = std::make_shared<TextField>(60, 30, "Shrinking", FONT, 40);
    EXPECT_GT(unscaled->textBounds().height, 30 - 4);
}

TEST_F(NativeText, AFontNameThatNamesNoFontStillRenders) {
    // The positive width shows that a name without a matching font still leads to drawn text
    // instead of an empty field.
    auto field = std::make_shared<TextField>(100, 30, "Fallback", "No Such Family 8d1f", 16, 0xffffff);
    EXPECT_GT(field->textBounds().width, 0);
}

TEST_F(NativeText, SwitchingFontsSwitchesThePath) {
    TextField::registerBitmapFont(test_support::makeBoxFont(), "box");
    auto field = std::make_shared<TextField>(100, 30, "ab", FONT);
    field->redraw();
    ASSERT_NE(field->image(), nullptr);
    // Holding the pointer keeps the Texture object alive after the field drops its image, so that
    // base() can still be asked whether it was disposed.
    const std::shared_ptr<Texture> nativeTexture = field->image()->texture();
    field->setFontName("box");
    field->redraw();
    EXPECT_EQ(field->image(), nullptr);
    EXPECT_EQ(nativeTexture->base(), nullptr);  // disposed with the image
    ASSERT_NE(field->quadBatch(), nullptr);
    EXPECT_EQ(field->quadBatch()->numQuads(), 2);
    // Going back checks the other direction: the batch must be gone as a child too, or the count
    // below would be 3.
    field->setFontName(FONT);
    field->redraw();
    EXPECT_EQ(field->quadBatch(), nullptr);
    EXPECT_NE(field->image(), nullptr);
    EXPECT_EQ(field->numChildren(), 2);  // hit area and image
}

TEST_F(NativeText, ARedrawReplacesAndDisposeReleasesTheTexture) {
    auto field = std::make_shared<TextField>(100, 30, "one", FONT);
    field->redraw();
    const std::shared_ptr<Texture> first = field->image()->texture();
    field->setText("two");
    field->redraw();
    // The old texture is released by the redraw that replaces it, not only when the field is
    // disposed.
    EXPECT_EQ(first->base(), nullptr);
    const std::shared_ptr<Texture> second = field->image()->texture();
    EXPECT_NE(second->base(), nullptr);
    field->dispose();
    EXPECT_EQ(second->base(), nullptr);
}

// A filter that turns every drawn pixel fully red: what the field shows is
// the filtered text.
class RedFilter : public platform::BitmapFilter {
public:
    // Any pixel with some alpha becomes opaque red, smoothed edges included, so the frame can be
    // searched for exact colours afterwards.
    void apply(platform::BitmapData& bitmap) const override {
        ++calls;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                if (bitmap.getPixel32(x, y) >> 24) bitmap.setPixel32(x, y, 0xFFFF0000);
    }
    // Mutable because apply is const, yet the test needs to count the runs.
    mutable int calls = 0;
};

TEST_F(NativeText, NativeFiltersApplyToTheRenderedText) {
    auto filter = std::make_shared<RedFilter>();
    auto field = std::make_shared<TextField>(200, 100, "Red", FONT, 40, 0xffffff);
    field->setNativeFilters(TextField::NativeFilters{filter});
    harness.root()->addChild(field);
    const platform::BitmapData& frame = harness.renderFrame();
    // One rendered frame must run the filter once; a second run would mean that the text was drawn
    // twice.
    EXPECT_EQ(filter->calls, 1);
    int red = 0;
    int white = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t p = frame.getPixel32(x, y);
            if ((p & 0xFFFFFF) == 0xFF0000) ++red;
            if ((p & 0xFFFFFF) == 0xFFFFFF) ++white;
        }
    }
    EXPECT_GT(red, 50);
    // The field's own colour is white, so a white pixel would be text that missed the filter. The
    // red count above shows that the text was drawn at all.
    EXPECT_EQ(white, 0);
}

}  // namespace
}  // namespace engine
