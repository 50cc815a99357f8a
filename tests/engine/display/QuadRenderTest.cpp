// Quads, images and their batching drawn on the headless GPU and read back.

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

using test_support::EngineHarness;
using test_support::pixelNear;

using test_support::quadAt;

// A 2 × 2 bitmap: red, green / blue, white (opaque).
platform::BitmapData checker() {
    // Colours are ARGB: the leading FF of each write makes the texel opaque on top of a fully
    // transparent fill.
    platform::BitmapData bitmap(2, 2, true, 0);
    bitmap.setPixel32(0, 0, 0xFFFF0000);
    bitmap.setPixel32(1, 0, 0xFF00FF00);
    bitmap.setPixel32(0, 1, 0xFF0000FF);
    bitmap.setPixel32(1, 1, 0xFFFFFFFF);
    return bitmap;
}

// A new fixture object is built for each test, so scene and draw count start fresh. Inside a test,
// loops that draw several scenes have to clear the root themselves.
class QuadRender : public ::testing::Test {
protected:
    EngineHarness harness;
    Sprite& root() { return *harness.root(); }
};

TEST_F(QuadRender, ColouredQuadsFillTheirRectangles) {
    struct Case {
        std::uint32_t color;
        double x, y, w, h;
    };
    // The rectangles do not overlap, so each sampled pixel can only have the colour of one quad
    // whatever the drawing order.
    const Case cases[] = {
        {0xFF0000, 0, 0, 16, 16}, {0x00FF00, 20, 4, 10, 30}, {0x3366CC, 40, 40, 24, 24}, {0xFFFFFF, 2, 50, 8, 8}};
    for (const Case& c : cases) root().addChild(quadAt(c.x, c.y, c.w, c.h, c.color));
    const platform::BitmapData& frame = harness.renderFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(test_support::colorText(c.color));
        // Samples near two opposite corners catch a wrong size as well as a wrong position. For
        // the second quad (20, 4, 10 × 30) they are (21, 5) and (29, 33); 29 and 33 are the last
        // column and row it covers.
        EXPECT_TRUE(pixelNear(frame, static_cast<int>(c.x + 1), static_cast<int>(c.y + 1), 0xFF000000 | c.color));
        EXPECT_TRUE(pixelNear(frame, static_cast<int>(c.x + c.w - 1), static_cast<int>(c.y + c.h - 1),
                              0xFF000000 | c.color));
    }
    EXPECT_TRUE(pixelNear(frame, 35, 20, 0xFF000000));  // between the quads: the stage colour
    // One state for all: one draw call.
    EXPECT_EQ(harness.engine().renderSupport().drawCount(), 1);
}

TEST_F(QuadRender, VertexColoursAreInterpolated) {
    auto quad = std::make_shared<Quad>(64, 64, 0x000000);
    // Vertices 1 and 3 are the right-hand corners, so red grows from left to right and does not
    // change with y.
    quad->setVertexColor(1, 0xFF0000);
    quad->setVertexColor(3, 0xFF0000);
    root().addChild(quad);
    const platform::BitmapData& frame = harness.renderFrame();
    // Colour is taken at pixel centres, so neither end reaches the pure vertex colour: 0.5 / 64 ×
    // 255 is about 2 (0x02), 63.5 / 64 × 255 is 253 (0xFD), and 32.5 / 64 × 255 is about 130
    // (0x82).
    EXPECT_TRUE(pixelNear(frame, 0, 32, 0xFF020000, 4));
    EXPECT_TRUE(pixelNear(frame, 63, 32, 0xFFFD0000, 4));
    EXPECT_TRUE(pixelNear(frame, 32, 10, 0xFF820000, 6));
}

TEST_F(QuadRender, AlphaBlendsOverTheStageColour) {
    auto background = quadAt(0, 0, 64, 64, 0x0000FF);
    auto quad = quadAt(0, 0, 32, 64, 0xFF0000);
    // The left half gets its alpha from the quad itself, the right half from the parent sprite of
    // an opaque quad. Both must give the same mix: 0.5 × 255 rounds to 0x80 for red and for the
    // blue that shows through.
    quad->setAlpha(0.5);
    auto sprite = std::make_shared<Sprite>();
    sprite->setAlpha(0.5);
    sprite->addChild(quadAt(32, 0, 32, 64, 0xFF0000));
    root().addChild(background);
    root().addChild(quad);
    root().addChild(sprite);
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 10, 10, 0xFF800080, 3));   // half red over blue
    EXPECT_TRUE(pixelNear(frame, 50, 10, 0xFF800080, 3));   // the parent's alpha applies the same way
}

TEST_F(QuadRender, NestedTransformsPlaceTheQuad) {
    auto outer = std::make_shared<Sprite>();
    outer->setX(32);
    outer->setY(32);
    outer->setRotation(M_PI / 2);  // the x axis now points down
    auto inner = std::make_shared<Sprite>();
    // The inner scale applies before the outer rotation and offset, so it stretches the quad along
    // the axis that ends up vertical on screen.
    inner->setScaleX(2.0);
    inner->addChild(quadAt(4, 0, 8, 8, 0x00FF00));  // 8..24 along outer x after the scale
    outer->addChild(inner);
    root().addChild(outer);
    const platform::BitmapData& frame = harness.renderFrame();
    // Outer x maps to screen +y, outer y to screen -x: the quad covers x 24..32, y 40..56.
    EXPECT_TRUE(pixelNear(frame, 28, 48, 0xFF00FF00));
    // Both misses guard against a particular mistake. Without the scale the quad would cover y
    // 36..44 and reach (28, 36); with outer y mapped to screen +x it would cover x 32..40 and
    // reach (36, 48).
    EXPECT_TRUE(pixelNear(frame, 28, 36, 0xFF000000));
    EXPECT_TRUE(pixelNear(frame, 36, 48, 0xFF000000));
}

TEST_F(QuadRender, StateChangesSplitBatchesAndEqualStatesShareOne) {
    struct Case {
        const char* name;
        const char* secondBlendMode;
        int expectedDraws;
    };
    // The quads around the middle one keep their default mode. Under this root AUTO resolves to
    // the same state as NORMAL, so neither row breaks the batch; ADD does.
    const Case cases[] = {{"equal", BlendMode::AUTO, 1}, {"add", BlendMode::ADD, 2}, {"normal", BlendMode::NORMAL, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one harness, so the quads of the previous row have to go before the count
        // means anything.
        root().removeChildren();
        root().addChild(quadAt(0, 0, 8, 8, 0xFF0000));
        auto second = quadAt(10, 0, 8, 8, 0x00FF00);
        second->setBlendMode(c.secondBlendMode);
        root().addChild(second);
        root().addChild(quadAt(20, 0, 8, 8, 0x0000FF));
        harness.renderFrame();
        // Three quads; a different blend mode in the middle needs a batch of its
        // own and one more for the quad after it.
        EXPECT_EQ(harness.engine().renderSupport().drawCount(), c.expectedDraws == 1 ? 1 : 3);
    }
}

TEST_F(QuadRender, TexturedImagesShareABatchPerTexture) {
    auto texture = Texture::fromBitmapData(checker(), false);
    // Same pixels but a separate texture object: batches are told apart by texture identity, not
    // by content.
    auto other = Texture::fromBitmapData(checker(), false);
    for (int i = 0; i < 3; ++i) root().addChild(std::make_shared<Image>(texture));
    harness.renderFrame();
    EXPECT_EQ(harness.engine().renderSupport().drawCount(), 1);
    root().addChild(std::make_shared<Image>(other));
    // This image uses the first texture again but cannot join the first three, because the image
    // in between has to be drawn before it. The runs are texture, other, texture: three draws.
    root().addChild(std::make_shared<Image>(texture));
    harness.renderFrame();
    EXPECT_EQ(harness.engine().renderSupport().drawCount(), 3);
}

TEST_F(QuadRender, ImagesShowTheirTextureUntintedAndTinted) {
    auto texture = Texture::fromBitmapData(checker(), false);
    auto plain = std::make_shared<Image>(texture);
    // With smoothing off each texel becomes a flat block of 16 × 16 pixels, so samples at block
    // centres give the exact texel colour with nothing mixed in from the neighbours.
    plain->setSmoothing("none");
    plain->setScaleX(16);
    plain->setScaleY(16);
    auto tinted = std::make_shared<Image>(texture);
    tinted->setSmoothing("none");
    // The tint multiplies each channel: 255 × 128 / 255 = 128, so red turns into 0x800000 and
    // white into 0x808080.
    tinted->setColor(0x808080);
    tinted->setX(32);
    tinted->setScaleX(16);
    tinted->setScaleY(16);
    root().addChild(plain);
    root().addChild(tinted);
    // The flag is readable before any render; of these two images only the one with a colour other
    // than white sets it.
    EXPECT_FALSE(plain->tinted());
    EXPECT_TRUE(tinted->tinted());
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 8, 8, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 24, 8, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(frame, 8, 24, 0xFF0000FF));
    EXPECT_TRUE(pixelNear(frame, 24, 24, 0xFFFFFFFF));
    EXPECT_TRUE(pixelNear(frame, 40, 8, 0xFF800000, 3));
    EXPECT_TRUE(pixelNear(frame, 56, 24, 0xFF808080, 3));
}

TEST_F(QuadRender, PremultipliedTextureAlphaBlendsCorrectly) {
    platform::BitmapData bitmap(2, 2, true, 0x80FF0000);  // half-transparent red
    auto image = std::make_shared<Image>(Texture::fromBitmapData(bitmap, false));
    image->setScaleX(32);
    image->setScaleY(32);
    root().addChild(quadAt(0, 0, 64, 64, 0x0000FF));
    root().addChild(image);
    const platform::BitmapData& frame = harness.renderFrame();
    // The source alpha is 128 / 255, about 0.502. Red comes out as 0x80 and blue as 255 × (1 -
    // 0.502) = 127, or 0x7F. Applying the alpha to red twice would give about 0x40, and not
    // applying it at all would leave 0xFF.
    EXPECT_TRUE(pixelNear(frame, 20, 20, 0xFF80007F, 3));
}

TEST_F(QuadRender, EveryBlendModeCombinesAsItsFactorsSay) {
    // Source: red at alpha 0.5 (premultiplied 0.5, 0, 0, 0.5); destination:
    // opaque grey 0.4 on an opaque back buffer.
    struct Case {
        const char* mode;
        double r, g, b;
    };
    // s is the premultiplied red channel and also the source alpha; the source's green and blue
    // are 0, which is why they drop out of the formulas below. d is 0x66 / 0xFF = 102 / 255 = 0.4,
    // the same in all three channels.
    const double s = 0.5;
    const double d = 0.4;
    const Case cases[] = {
        {BlendMode::NONE, s, 0, 0},                                   // one, zero
        {BlendMode::NORMAL, s + d * 0.5, d * 0.5, d * 0.5},           // one, 1 - srcA
        {BlendMode::ADD, s + d, d, d},                                // one, one
        {BlendMode::MULTIPLY, s * d + d * 0.5, d * 0.5, d * 0.5},     // dstColor, 1 - srcA
        {BlendMode::SCREEN, s + d * (1 - s), d, d},                   // one, 1 - srcColor
        {BlendMode::ERASE, d * 0.5, d * 0.5, d * 0.5},                // zero, 1 - srcA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        root().removeChildren();
        root().addChild(quadAt(0, 0, 64, 64, 0x666666));
        auto quad = quadAt(0, 0, 64, 64, 0xFF0000);
        quad->setAlpha(0.5);
        quad->setBlendMode(c.mode);
        root().addChild(quad);
        const platform::BitmapData& frame = harness.renderFrame();
        // Turns a 0..1 result into a byte, capped at 1 as the colour buffer does. MULTIPLY, for
        // example, gives red 0.2 + 0.2 = 0.4, which is 102, and green and blue 0.2, which is 51:
        // 0x663333.
        const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::min(1.0, v) * 255)); };
        const std::uint32_t rgb = (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
        // The expected alpha is copied from the frame itself, so only the colour is compared.
        // Modes such as ERASE scale the destination alpha too, and one fixed value would not fit
        // every row.
        EXPECT_TRUE(pixelNear(frame, 32, 32, rgb | (frame.getPixel32(32, 32) & 0xFF000000), 3));
    }
}

TEST_F(QuadRender, SmoothingNoneKeepsTexelsAndBilinearBlendsThem) {
    auto texture = Texture::fromBitmapData(checker(), false);
    auto nearest = std::make_shared<Image>(texture);
    nearest->setSmoothing("none");
    nearest->setScaleX(16);
    nearest->setScaleY(16);
    // No smoothing is set here: bilinear is the default, and the test relies on that.
    auto linear = std::make_shared<Image>(texture);
    linear->setX(32);
    linear->setScaleX(16);
    linear->setScaleY(16);
    root().addChild(nearest);
    root().addChild(linear);
    const platform::BitmapData& frame = harness.renderFrame();
    // The edge between the texels lies at x = 16. Pixel 15 has its centre at 15.5 / 32 = 0.48 and
    // still reads the red texel; pixel 16 has it at 16.5 / 32 = 0.52 and reads the green one.
    EXPECT_TRUE(pixelNear(frame, 15, 4, 0xFFFF0000));    // just left of the texel edge
    EXPECT_TRUE(pixelNear(frame, 16, 4, 0xFF00FF00));    // just right of it
    // Across the middle of the bilinear image red and green mix.
    const std::uint32_t mixed = frame.getPixel32(48, 4);
    // Pixel 48 is 16.5 pixels into the image, where linear filtering takes roughly 47% red and 53%
    // green, near 0x78 and 0x87. The limit of 0x40 only asks that both are clearly present, so
    // small filtering differences between GPUs do not matter.
    EXPECT_GT((mixed >> 16) & 0xFF, 0x40u);
    EXPECT_GT((mixed >> 8) & 0xFF, 0x40u);
    EXPECT_EQ(harness.engine().renderSupport().drawCount(), 2);  // smoothing splits the batch
}

TEST_F(QuadRender, RepeatingTextureWrapsBeyondOne) {
    auto texture = Texture::fromBitmapData(checker(), false);
    // Repeat belongs to the texture, not to the image. With clamping instead, (40, 8) would read
    // the edge texel and come out green.
    texture->setRepeat(true);
    auto image = std::make_shared<Image>(texture);
    image->setSmoothing("none");
    image->setScaleX(32);
    image->setScaleY(32);
    // Doubling the coordinates turns the corners 0 and 1 into 0 and 2, so the texture is laid out
    // twice in each direction while the image keeps its 64 × 64 pixels.
    for (int v = 0; v < 4; ++v) {
        const platform::Point uv = image->getTexCoords(v);
        image->setTexCoordsTo(v, uv.x * 2, uv.y * 2);
    }
    root().addChild(image);
    const platform::BitmapData& frame = harness.renderFrame();
    // 2 × 2 repetitions of the checker over 64 × 64: texels of 16 pixels.
    EXPECT_TRUE(pixelNear(frame, 8, 8, 0xFFFF0000));
    // Here u is 40.5 / 64 × 2 = 1.27, which wraps to 0.27 and lands in the red texel again.
    EXPECT_TRUE(pixelNear(frame, 40, 8, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 56, 56, 0xFFFFFFFF));
    EXPECT_TRUE(pixelNear(frame, 40, 56, 0xFF0000FF));
}

// A sprite that draws its children inside a clip rectangle (stage points).
class ClippedSprite : public Sprite {
public:
    platform::Rectangle clip;
    void render(RenderSupport& support, double parentAlpha) override {
        // Push and pop must enclose the whole drawing of the children. A missing pop would leave
        // the clip active for whatever is drawn after this sprite.
        support.pushClipRect(clip);
        Sprite::render(support, parentAlpha);
        support.popClipRect();
    }
};

TEST_F(QuadRender, ClipRectanglesCutTheDrawing) {
    struct Case {
        platform::Rectangle clip;
        int insideX, insideY, outsideX, outsideY;
    };
    const Case cases[] = {
        {{8, 8, 16, 16}, 10, 10, 30, 30},
        {{32, 0, 32, 64}, 40, 60, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.x);
        root().removeChildren();
        auto sprite = std::make_shared<ClippedSprite>();
        sprite->clip = c.clip;
        // Fills the whole frame, so a black pixel outside the clip is due to the clip alone.
        sprite->addChild(quadAt(0, 0, 64, 64, 0xFFFF00));
        root().addChild(sprite);
        // Lies outside both clip rectangles, so it shows up only if the clip has really been
        // removed again.
        root().addChild(quadAt(0, 62, 2, 2, 0x00FFFF));  // after the pop: unclipped again
        const platform::BitmapData& frame = harness.renderFrame();
        EXPECT_TRUE(pixelNear(frame, c.insideX, c.insideY, 0xFFFFFF00));
        EXPECT_TRUE(pixelNear(frame, c.outsideX, c.outsideY, 0xFF000000));
        EXPECT_TRUE(pixelNear(frame, 1, 63, 0xFF00FFFF));
    }
}

// Writing a vertex colour or alpha on a semi-transparent image keeps it
// tinted, so the batch draws it with the tinted program at its alpha.
TEST_F(QuadRender, VertexWritesOnASemiTransparentImageKeepItTinted) {
    auto texture = Texture::fromBitmapData(platform::BitmapData(2, 2, true, 0xFFFF0000), false);
    auto image = std::make_shared<Image>(texture);
    image->setScaleX(32);
    image->setScaleY(32);
    image->setAlpha(0.5);
    // White at every corner looks like no tint at all. The image's alpha of 0.5 still needs the
    // tinted program, so these writes must not clear the flag, and neither must the full vertex
    // alpha below.
    for (int i = 0; i < 4; ++i) image->setVertexColor(i, 0xFFFFFF);
    image->setVertexAlpha(0, 1.0);
    EXPECT_TRUE(image->tinted());
    root().addChild(image);
    const platform::BitmapData& frame = harness.renderFrame();
    // Half of opaque red over the black stage: 0.5 × 255 rounds to 0x80. Drawn without its alpha
    // the pixel would be 0xFF.
    EXPECT_TRUE(pixelNear(frame, 32, 32, 0xFF800000, 3));
}

// A mipmapped texture whose smaller levels were never filled (here one filled
// by a clear) still draws its colour when drawn smaller, not black.
TEST_F(QuadRender, MipmappedTextureWithoutFilledLevelsDoesNotSampleBlack) {
    auto texture = Texture::empty(32, 32, true, true);
    texture->root()->clear(0x00FF00, 1.0);
    auto image = std::make_shared<Image>(texture);
    // 32 texels shrink to 8 pixels, a reduction by 4. Trilinear smoothing would then look two
    // levels down (32, 16, 8), which is where unfilled levels would show.
    image->setScaleX(0.25);
    image->setScaleY(0.25);
    image->setSmoothing("trilinear");
    root().addChild(image);
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 4, 4, 0xFF00FF00));
}

TEST_F(QuadRender, MipmappedBitmapTextureDrawsItsAverageWhenSmall) {
    // A 16 × 16 checker of single red and blue pixels averages to purple.
    platform::BitmapData bitmap(16, 16, true, 0);
    // Every 2 × 2 block holds two red and two blue texels, so halving the size once already gives
    // an even purple and further halving keeps it: 127.5 per channel, or 0x80.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bitmap.setPixel32(x, y, (x + y) % 2 ? 0xFFFF0000 : 0xFF0000FF);
    auto image = std::make_shared<Image>(Texture::fromBitmapData(bitmap, true));
    // The image shrinks to 4 × 4 pixels, so each one stands for 4 × 4 texels.
    image->setScaleX(0.25);
    image->setScaleY(0.25);
    root().addChild(image);
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 2, 2, 0xFF800080, 3));
}

}  // namespace
}  // namespace engine
