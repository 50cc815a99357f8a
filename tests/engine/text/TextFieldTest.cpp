// Text fields on bitmap fonts: the font registry, lazy redraws, auto size,
// the border, and what they draw on the headless GPU.

#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/textures/Texture.h"
#include "support/BoxFont.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

using test_support::EngineHarness;
using test_support::pixelNear;

class TextFieldTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the harness is already up when the box font is
    // made, although it is declared last. Registering for each test also restores "box" after a
    // test that unregistered it.
    TextFieldTest() { TextField::registerBitmapFont(test_support::makeBoxFont(), "box"); }

    std::shared_ptr<TextField> boxField(int width, int height, std::string_view text) {
        auto field = std::make_shared<TextField>(width, height, text, "box", -1, 0xffffff);
        field->setHAlign("left");
        field->setVAlign("top");
        return field;
    }

    EngineHarness harness;
};

TEST_F(TextFieldTest, ComposedFieldLaysItsTextIntoOneBatch) {
    // "ab" and the space take 30 of the 35 pixels, so "cd" wraps to the second line.
    auto field = boxField(35, 100, "ab cd");
    EXPECT_FALSE(field->isRenderedText());
    field->redraw();
    ASSERT_NE(field->quadBatch(), nullptr);
    // The space moves the pen but adds no quad, so the third quad is "c", at y 12 + 2 = 14.
    EXPECT_EQ(field->quadBatch()->numQuads(), 4);
    EXPECT_EQ(field->image(), nullptr);
    const platform::Rectangle third = field->quadBatch()->getQuadBounds(2);
    EXPECT_DOUBLE_EQ(third.x, 1);
    EXPECT_DOUBLE_EQ(third.y, 14);
    // The box, not the glyphs, gives the bounds.
    EXPECT_DOUBLE_EQ(field->width(), 35);
    EXPECT_DOUBLE_EQ(field->height(), 100);
    // The text bounds enclose the drawn glyphs: from 1 to 19 across, and from 2 to 12 + 2 + 8 = 22
    // down.
    const platform::Rectangle text = field->textBounds();
    EXPECT_DOUBLE_EQ(text.x, 1);
    EXPECT_DOUBLE_EQ(text.y, 2);
    EXPECT_DOUBLE_EQ(text.width, 18);
    EXPECT_DOUBLE_EQ(text.height, 20);
}

TEST_F(TextFieldTest, ChangesMarkTheFieldStaleOnlyWhenTheyChangeSomething) {
    auto field = boxField(100, 40, "ab");
    field->redraw();
    struct Case {
        const char* name;
        std::function<void(TextField&)> change;
        bool stale;
    };
    // The rows run in order on one field, so a "same" row has to come before a row that changes
    // that property. Setting the width or height marks the field stale even when the value is
    // equal, whereas batchable does not mark it at all.
    const Case cases[] = {
        {"same text", [](TextField& f) { f.setText("ab"); }, false},
        {"other text", [](TextField& f) { f.setText("abc"); }, true},
        {"same width", [](TextField& f) { f.setWidth(100); }, true},
        {"same height", [](TextField& f) { f.setHeight(40); }, true},
        {"same colour", [](TextField& f) { f.setColor(0xffffff); }, false},
        {"other colour", [](TextField& f) { f.setColor(0xff0000); }, true},
        {"same alignment", [](TextField& f) { f.setHAlign("left"); }, false},
        {"other alignment", [](TextField& f) { f.setVAlign("bottom"); }, true},
        {"batchable", [](TextField& f) { f.setBatchable(true); }, false},
        {"font size", [](TextField& f) { f.setFontSize(20); }, true},
        {"auto scale", [](TextField& f) { f.setAutoScale(true); }, true},
        {"kerning", [](TextField& f) { f.setKerning(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*field);
        EXPECT_EQ(field->requiresRedraw(), c.stale);
        // Clears the mark, so that each row starts from a fresh field and reports only its own
        // change.
        field->redraw();
    }
}

TEST_F(TextFieldTest, ANullTextIsTheEmptyString) {
    auto field = std::make_shared<TextField>(50, 20, std::nullopt, "box");
    EXPECT_EQ(field->text(), "");
    field->setText("x");
    field->setText(std::nullopt);
    EXPECT_EQ(field->text(), "");
    field->redraw();
    // An empty text still creates a batch, which holds no quads.
    EXPECT_EQ(field->quadBatch()->numQuads(), 0);
}

TEST_F(TextFieldTest, InvalidAlignmentsAreRefusedAndChangeNothing) {
    auto field = boxField(50, 20, "x");
    // Valid values that differ from those of boxField, so the checks at the end can tell a kept
    // alignment from a reset one.
    field->setHAlign("center");
    field->setVAlign("center");
    try {
        field->setHAlign("justify");
        // FAIL returns from the test, so a setter that accepted the value does not pass unnoticed.
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid horizontal align: justify");
    }
    try {
        field->setVAlign("middle");
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid vertical align: middle");
    }
    EXPECT_EQ(field->hAlign(), "center");
    EXPECT_EQ(field->vAlign(), "center");
}

TEST_F(TextFieldTest, NativeFiltersAreRefusedOnBitmapFonts) {
    auto field = boxField(50, 20, "x");
    try {
        // Even a default-made filter list is refused: the font decides, not the contents of the
        // list.
        field->setNativeFilters(TextField::NativeFilters());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The TextField.nativeFilters property cannot be used on Bitmap fonts.");
    }
}

TEST_F(TextFieldTest, TheRegistryLowerCasesNamesAndReturnsThemAsGiven) {
    auto font = std::make_shared<BitmapFont>(test_support::boxFontTexture(),
                                             "<font><info face=\"Gothic\" size=\"10\"/></font>");
    // Without a name argument the font goes under the face of its document. The return value keeps
    // the capitals, while lookups ignore case.
    EXPECT_EQ(TextField::registerBitmapFont(font), "Gothic");
    EXPECT_EQ(TextField::getBitmapFont("gothic"), font);
    EXPECT_EQ(TextField::getBitmapFont("GOTHIC"), font);
    // False keeps the texture alive. This step has to come first, because the same font is
    // registered again below and its second removal, with the default argument, disposes the
    // texture.
    TextField::unregisterBitmapFont("GoThIc", false);
    EXPECT_EQ(TextField::getBitmapFont("gothic"), nullptr);
    EXPECT_NE(font->texture()->base(), nullptr);  // not disposed

    TextField::registerBitmapFont(font, "other");
    TextField::unregisterBitmapFont("other");
    EXPECT_EQ(font->texture()->base(), nullptr);  // disposed with its entry
}

TEST_F(TextFieldTest, AnUnregisteredFontFailsTheNextRedrawAndLeavesTheFieldStale) {
    auto field = boxField(100, 40, "ab");
    field->redraw();
    TextField::unregisterBitmapFont("box", false);
    EXPECT_EQ(field->quadBatch()->numQuads(), 2);  // keeps its glyphs until it is made stale
    field->setText("abc");
    try {
        // The missing font is noticed only here, since setText merely marks the field stale.
        field->redraw();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Bitmap font not registered: box");
    }
    // The mark has to survive the error. Otherwise the redraw after registering the font again
    // would find nothing to do, and the field would keep its two old glyphs.
    EXPECT_TRUE(field->requiresRedraw());
    TextField::registerBitmapFont(test_support::makeBoxFont(), "box");
    field->redraw();
    EXPECT_EQ(field->quadBatch()->numQuads(), 3);
}

TEST_F(TextFieldTest, MiniIsRegisteredOnFirstUseUnderItsExactName) {
    EXPECT_EQ(TextField::getBitmapFont("mini"), nullptr);
    // The built-in font registers itself only for the exact name "mini". "Mini" matches nothing
    // yet, so this field takes the rendered path and leaves the registry as it was.
    auto upper = std::make_shared<TextField>(50, 20, "A", "Mini");
    EXPECT_TRUE(upper->isRenderedText());
    EXPECT_EQ(TextField::getBitmapFont("mini"), nullptr);
    auto exact = std::make_shared<TextField>(50, 20, "A", "mini");
    EXPECT_FALSE(exact->isRenderedText());
    ASSERT_NE(TextField::getBitmapFont("mini"), nullptr);
    EXPECT_EQ(TextField::getBitmapFont("mini")->name(), "mini");
    // Now that the font is registered, the ordinary lookup applies, which ignores case. The same
    // name therefore gives a composed field this time.
    auto later = std::make_shared<TextField>(50, 20, "A", "Mini");
    EXPECT_FALSE(later->isRenderedText());
}

TEST_F(TextFieldTest, AutoSizeFitsTheBoxToTheGlyphs) {
    struct Case {
        const char* autoSize;
        const char* text;
        double width, height;
    };
    // The size ends at the last glyph's edge, not at the pen: "ab" gives 10 + 1 + 8 = 19 by 2 + 8
    // = 10. The eleven characters of the horizontal row stay on one line and end at 100 + 1 + 8 =
    // 109. In the vertical row the width stays 30, so "cd" wraps and the height is 12 + 10 = 22.
    const Case cases[] = {
        {TextFieldAutoSize::BOTH_DIRECTIONS, "ab", 19, 10},
        {TextFieldAutoSize::BOTH_DIRECTIONS, "", 0, 0},
        {TextFieldAutoSize::HORIZONTAL, "ab cd ef gh", 109, 30},
        {TextFieldAutoSize::VERTICAL, "ab cd", 30, 22},
        {TextFieldAutoSize::NONE, "ab cd", 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.autoSize) + " \"" + c.text + "\"");
        auto field = boxField(30, 30, c.text);
        field->setAutoSize(c.autoSize);
        EXPECT_DOUBLE_EQ(field->width(), c.width);
        EXPECT_DOUBLE_EQ(field->height(), c.height);
    }
}

TEST_F(TextFieldTest, AnAutoSizedBoxGrowsAgainAfterAnEmptyText) {
    auto field = boxField(30, 30, "");
    field->setAutoSize(TextFieldAutoSize::BOTH_DIRECTIONS);
    // Reading the width settles the box at 0. The next text must be laid out without that width as
    // its limit, or no glyph would fit.
    EXPECT_DOUBLE_EQ(field->width(), 0);
    field->setText("ab");
    EXPECT_DOUBLE_EQ(field->width(), 19);
    EXPECT_DOUBLE_EQ(field->height(), 10);
}

TEST_F(TextFieldTest, TheBorderLinesLieInsideTheBoxInTheTextColour) {
    auto field = boxField(30, 20, "ab");
    field->setColor(0x00ff00);
    field->setBorder(true);
    ASSERT_TRUE(field->border());
    field->redraw();
    // Child 0 is the hit area, so a border set before the first redraw comes next and the text
    // batch after it.
    auto border = std::dynamic_pointer_cast<Sprite>(field->getChildAt(1));
    ASSERT_NE(border, nullptr);
    struct Line {
        double x, y, width, height;
    };
    // Top, right, bottom and left, each one pixel thick. The right line starts at 30 - 1 = 29 and
    // the bottom one at 20 - 1 = 19, so the border adds nothing to the field's size.
    const Line expected[] = {{0, 0, 30, 1}, {29, 0, 1, 20}, {0, 19, 30, 1}, {0, 0, 1, 20}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const platform::Rectangle b = border->getChildAt(i)->getBounds(field.get());
        EXPECT_DOUBLE_EQ(b.x, expected[i].x);
        EXPECT_DOUBLE_EQ(b.y, expected[i].y);
        EXPECT_DOUBLE_EQ(b.width, expected[i].width);
        EXPECT_DOUBLE_EQ(b.height, expected[i].height);
        EXPECT_EQ(std::static_pointer_cast<Quad>(border->getChildAt(i))->color(), 0x00ff00u);
    }
    // A border switched on before the first redraw lies below the text.
    EXPECT_EQ(field->getChildIndex(field->quadBatch().get()), 2);

    field->setAutoSize(TextFieldAutoSize::BOTH_DIRECTIONS);
    field->redraw();
    // The border follows the auto-sized box: the width is now 19, which puts the right line at 18.
    EXPECT_DOUBLE_EQ(border->getChildAt(1)->getBounds(field.get()).x, 18);
    field->setBorder(false);
    EXPECT_FALSE(field->border());
    EXPECT_EQ(field->numChildren(), 2);
}

TEST_F(TextFieldTest, BatchableSetBeforeTheFirstRedrawReachesTheBatch) {
    auto field = boxField(30, 20, "ab");
    // No batch exists yet, so the field has to remember the setting and hand it over when the
    // redraw creates one. Later calls reach the batch at once, without a redraw.
    field->setBatchable(true);
    field->redraw();
    EXPECT_TRUE(field->quadBatch()->batchable());
    field->setBatchable(false);
    EXPECT_FALSE(field->quadBatch()->batchable());
}

TEST_F(TextFieldTest, AFlattenBroadcastRedrawsAStaleField) {
    auto sprite = std::make_shared<Sprite>();
    auto field = boxField(30, 20, "ab");
    sprite->addChild(field);
    ASSERT_TRUE(field->requiresRedraw());
    // The event alone must bring the field up to date, with no frame rendered and no direct call
    // to redraw.
    sprite->broadcastEventWith(Event::FLATTEN);
    EXPECT_FALSE(field->requiresRedraw());
    EXPECT_EQ(field->quadBatch()->numQuads(), 2);
}

// A flattened sprite shows the text as it was when flatten was called.
TEST_F(TextFieldTest, AFlattenedSpriteCapturesTheCurrentText) {
    auto sprite = std::make_shared<Sprite>();
    auto field = boxField(40, 20, "a");
    field->setColor(0x00ff00);
    sprite->addChild(field);
    harness.root()->addChild(sprite);
    sprite->flatten();
    EXPECT_FALSE(field->requiresRedraw());
    const platform::BitmapData& first = harness.renderFrame();
    // The points 5, 6 and 15, 6 lie in the middle of the first and second glyph cells, so the
    // second is lit only once "b" is shown.
    EXPECT_TRUE(pixelNear(first, 5, 6, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(first, 15, 6, 0xFF000000));
    // The field now holds "ab", but the sprite keeps showing its stored picture until flatten is
    // called again.
    field->setText("ab");
    const platform::BitmapData& unchanged = harness.renderFrame();
    EXPECT_TRUE(pixelNear(unchanged, 15, 6, 0xFF000000));
    sprite->flatten();
    const platform::BitmapData& updated = harness.renderFrame();
    EXPECT_TRUE(pixelNear(updated, 15, 6, 0xFF00FF00));
}

TEST_F(TextFieldTest, AutoSizeNamesCannotBeInstantiated) {
    // The class serves only as a holder of named constants here, and its constructor throws.
    EXPECT_THROW(TextFieldAutoSize(), AbstractClassError);
}

TEST_F(TextFieldTest, DrawsItsGlyphsAndBorderInItsColour) {
    auto field = boxField(40, 30, "ab");
    field->setColor(0xff0000);
    field->setHAlign("right");
    field->setVAlign("bottom");
    field->setBorder(true);
    field->setX(10);
    field->setY(20);
    harness.root()->addChild(field);
    const platform::BitmapData& frame = harness.renderFrame();
    // Right and bottom: the line is 20 wide and 12 high, so "a" covers
    // x 10+21..29, y 20+20..28 and "b" x 10+31..39.
    EXPECT_TRUE(pixelNear(frame, 35, 44, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 45, 44, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 40, 44, 0xFF000000));  // between the glyphs
    // This point is at 10, 15 within the box, above and left of the text, so it shows that the box
    // itself is not filled.
    EXPECT_TRUE(pixelNear(frame, 20, 35, 0xFF000000));  // inside the box, no text
    EXPECT_TRUE(pixelNear(frame, 10, 30, 0xFFFF0000));  // left border line
    // The box covers rows 20 to 49, so this is its last row and the next check reads the first row
    // below it.
    EXPECT_TRUE(pixelNear(frame, 30, 49, 0xFFFF0000));  // bottom border line
    EXPECT_TRUE(pixelNear(frame, 30, 50, 0xFF000000));  // outside the box
}

}  // namespace
}  // namespace engine
