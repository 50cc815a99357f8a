// The blur filter: pass plan, Gaussian constants, the spread of a line, glow
// and drop shadow on the headless GPU.

#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/filters/BlurFilter.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace engine {
namespace {

using test_support::EngineHarness;
using test_support::pixelNear;

using test_support::quadAt;

// Opens the pass plan and records what each pass was given.
class OpenBlur : public BlurFilter {
public:
    using BlurFilter::BlurFilter;
    using BlurFilter::marginX;
    using BlurFilter::marginY;
    using BlurFilter::numPasses;

    struct Pass {
        double rootWidth;    // pixels of the GPU texture sampled
        double regionWidth;  // pixels of the region the pass texture stands for
        std::array<double, 4> offsets;
    };
    // Grows by one entry for each activate() call and is not cleared between frames, so the tests
    // that read it by index first check its size.
    std::vector<Pass> passes;

    void activate(int pass, platform::Context3D& context, Texture& texture) override {
        // The base must run first: it works out this pass's offsets, which the next line stores.
        // They are copied by value, so a later pass cannot change an earlier record.
        BlurFilter::activate(pass, context, texture);
        passes.push_back({texture.root()->nativeWidth(), texture.nativeWidth(), offsets()});
    }
};

// Pixels are 0xAARRGGBB. The cast keeps the lowest eight bits after the shift: 0xFF33CC99 >> 16 is
// 0xFF33, which gives 0x33.
std::uint8_t red(std::uint32_t pixel) { return static_cast<std::uint8_t>(pixel >> 16); }
std::uint8_t green(std::uint32_t pixel) { return static_cast<std::uint8_t>(pixel >> 8); }
std::uint8_t blue(std::uint32_t pixel) { return static_cast<std::uint8_t>(pixel); }

// Gives each test its own engine and a fresh root, so registered programs and display objects do
// not carry over from one test to the next.
class BlurRender : public ::testing::Test {
protected:
    EngineHarness harness;
    Sprite& root() { return *harness.root(); }
};

TEST_F(BlurRender, AmountsGivePassesAndMargins) {
    struct Case {
        double blurX, blurY, resolution;
        int passes;
        double marginX, marginY;
    };
    // Each started unit of blur costs one pass on its axis, and a margin is 3 plus that count,
    // divided by the resolution. For 2.5 x 1 that is 3 + 1 = 4 passes with margins 3 + 3 = 6 and 3
    // + 1 = 4; for 1 x 1 at 0.5 the margins are (3 + 1) / 0.5 = 8. Zero amounts count as one
    // horizontal pass, hence 4 and 3.
    const Case cases[] = {
        {0, 0, 1, 1, 4, 3},  // no blur still runs one faint horizontal pass
        {0, 0, 0.5, 1, 8, 6},
        {2.5, 1, 1, 4, 6, 4},
        {1, 1, 0.5, 2, 8, 8},
        {0, 2, 1, 2, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blurX << " x " << c.blurY << " at " << c.resolution);
        OpenBlur filter(c.blurX, c.blurY, c.resolution);
        EXPECT_EQ(filter.numPasses(), c.passes);
        EXPECT_DOUBLE_EQ(filter.marginX(), c.marginX);
        EXPECT_DOUBLE_EQ(filter.marginY(), c.marginY);
        filter.dispose();
    }
}

TEST_F(BlurRender, PassConstantsFollowTheGaussian) {
    // Amounts 2.5 x 1: horizontal sigma 1, 1, 0.5, then vertical sigma 1.
    OpenBlur filter(2.5, 1);
    // Width and height differ so that a pass using the texel size of the wrong axis gives wrong
    // offsets.
    auto texture = Texture::empty(64, 32, true, false, true, 1.0);
    struct Case {
        int pass;
        bool horizontal;
        double weights[3];
        double nearPixels, farPixels;
    };
    const Case cases[] = {
        {0, true, {0.204164, 0.304005, 0.093913}, 1.374987, 3.218500},
        {1, true, {0.204164, 0.304005, 0.093913}, 1.374987, 3.218500},
        {2, true, {0.398943, 0.295963, 0.004566}, 1.182422, 3.029303},
        {3, false, {0.204164, 0.304005, 0.093913}, 1.374987, 3.218500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        filter.activate(c.pass, *harness.engine().context(), *texture);
        // Offsets are fractions of the texture, so the expected pixel distances are scaled by one
        // texel: 1.374987 pixels across a width of 64 is about 0.02148.
        const double pixel = c.horizontal ? 1.0 / 64 : 1.0 / 32;
        // The two outer weights apply on both sides of the centre, so the first row adds up to
        // 0.204164 + 2 * 0.304005 + 2 * 0.093913 = 1.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(filter.weights()[i], c.weights[i], 1e-6);
        EXPECT_EQ(filter.weights()[3], 0.0);
        // Offsets are laid out as near x, near y, far x, far y. A horizontal pass fills slots 0
        // and 2, a vertical one 1 and 3; the slots 1 - along and 3 - along belong to the other
        // axis and must stay 0, or the blur would run diagonally.
        const int along = c.horizontal ? 0 : 1;
        EXPECT_NEAR(filter.offsets()[along], c.nearPixels * pixel, 1e-6 * pixel);
        EXPECT_NEAR(filter.offsets()[along + 2], c.farPixels * pixel, 1e-6 * pixel);
        EXPECT_EQ(filter.offsets()[1 - along], 0.0);
        EXPECT_EQ(filter.offsets()[3 - along], 0.0);
    }
    filter.dispose();
}

// With a tiny sigma the outer taps underflow to weight 0; their offsets and
// weights stay finite (no 0 / 0, so no NaN texture coordinates on the GPU).
TEST_F(BlurRender, OffsetsAreNeverNaNForTinyAmounts) {
    auto texture = Texture::empty(64, 64, true, false, true, 1.0);
    // The square of 1e-300 is too small for a double and becomes 0, the hardest case for a
    // Gaussian that divides by sigma squared. The last pair does the same kind of check on the
    // vertical axis alone.
    const double amounts[][2] = {{0, 0}, {0.001, 0}, {0.01, 0.01}, {1e-300, 0}, {0, 1e-9}};
    for (const auto& amount : amounts) {
        SCOPED_TRACE(testing::Message() << amount[0] << " x " << amount[1]);
        OpenBlur filter(amount[0], amount[1]);
        // Passes are counted per axis, so 0.01 x 0.01 runs two and both need checking.
        for (int pass = 0; pass < filter.numPasses(); ++pass) {
            filter.activate(pass, *harness.engine().context(), *texture);
            for (double value : filter.offsets()) EXPECT_TRUE(std::isfinite(value));
            for (double value : filter.weights()) EXPECT_TRUE(std::isfinite(value));
            // However small sigma gets, the weights must still add up to 1, or the picture would
            // become darker or brighter. The outer ones count twice because they are sampled on
            // both sides.
            EXPECT_NEAR(filter.weights()[0] + 2 * filter.weights()[1] + 2 * filter.weights()[2], 1.0, 1e-12);
        }
        filter.dispose();
    }
}

TEST_F(BlurRender, NoBlurLeavesThePictureAsItWas) {
    // Covers pixels 20 to 29 on both axes, which is why the expected picture uses x < 30 and y <
    // 30. The tolerance of 1 allows for rounding in the faint pass, while a visible spread over
    // the edges would fail.
    auto quad = quadAt(20, 20, 10, 10, 0x33CC99);
    auto filter = std::make_shared<BlurFilter>(0, 0);
    quad->setFilter(filter);
    root().addChild(quad);
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(test_support::imageNear(
        frame, [](int x, int y) { return x >= 20 && x < 30 && y >= 20 && y < 30 ? 0xFF33CC99u : 0xFF000000u; }, 1,
        "blur_none"));
    filter->dispose();
}

// A pass's texel size comes from the whole GPU texture the filter quad
// samples, not from the region the pass texture stands for, which differ when
// a fractional resolution rounds the texture up to the next power of two.
TEST_F(BlurRender, TexelSizeComesFromTheGpuTextureSampled) {
    struct Case {
        double resolution;
        bool regionIsWholeTexture;  // the game's resolutions change nothing
    };
    // The GPU texture is 64 pixels wide at all four resolutions, but at 0.3 the region no longer
    // comes to 64. Only that case tells the two widths apart, so it is the one that would catch a
    // texel size taken from the region.
    const Case cases[] = {{1.0, true}, {0.5, true}, {0.2, true}, {0.3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        // The object of the case before is still on the stage with its disposed filter, so it has
        // to go before the next frame.
        root().removeChildren();
        auto quad = quadAt(10, 10, 40, 40, 0xFFFFFF);
        auto filter = std::make_shared<OpenBlur>(1, 0, c.resolution);
        quad->setFilter(filter);
        root().addChild(quad);
        (void)harness.renderFrame();
        // A horizontal amount of 1 makes one pass, and one frame was drawn. The check stops the
        // test here because the next line reads element 0.
        ASSERT_EQ(filter->passes.size(), 1u);
        const OpenBlur::Pass& pass = filter->passes[0];
        EXPECT_EQ(pass.rootWidth, 64);
        // The cast drops the fraction, so a region slightly narrower than 64 pixels does not count
        // as the whole texture.
        EXPECT_EQ(static_cast<int>(pass.regionWidth) == 64, c.regionIsWholeTexture);
        // The divisor is 64 in each case, including 0.3, where the region's own width would give
        // another offset.
        EXPECT_NEAR(pass.offsets[0], 1.374987 / 64, 1e-7);
        EXPECT_NEAR(pass.offsets[2], 3.218500 / 64, 1e-7);
        filter->dispose();
    }
}

TEST_F(BlurRender, OnePixelLineSpreadsByTheGaussianTaps) {
    // One white column over the full height, so the rows near the middle see no change along y and
    // show the horizontal spread alone.
    auto line = quadAt(32, 0, 1, 64, 0xFFFFFF);
    auto filter = std::make_shared<BlurFilter>(1, 0);  // one horizontal pass, sigma 1
    line->setFilter(filter);
    root().addChild(line);
    const platform::BitmapData& frame = harness.renderFrame();
    // Grey values at each distance from the line: centre weight, then the
    // near and far taps split bilinearly between two texels each.
    const int expected[] = {52, 48, 29, 19, 5, 0, 0};
    // White is 255, so the centre gives 0.204164 * 255 = 52. The near tap carries 0.304005 * 255 =
    // 77.5 and sits at 1.375, so texel 1 gets 0.625 of it, 48, and texel 2 gets 0.375, 29. The far
    // tap carries 23.9 at 3.2185 and leaves 19 and 5. Beyond four pixels nothing arrives.
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(d);
        // Multiplying by 0x010101 puts the same value into red, green and blue: 52 becomes
        // 0x343434.
        const std::uint32_t grey = 0xFF000000u | (expected[d] * 0x010101u);
        // Both sides are compared with the same value, so a spread that is shifted or lopsided
        // fails.
        EXPECT_TRUE(pixelNear(frame, 32 + d, 30, grey, 3));
        EXPECT_TRUE(pixelNear(frame, 32 - d, 30, grey, 3));
    }
    filter->dispose();
}

TEST_F(BlurRender, GlowLiesBelowTheObjectOrCoversItInTheOtherModes) {
    struct Case {
        const char* mode;
        std::uint32_t centre;
    };
    // At the centre the blurred shape is opaque, so the pixel shows whichever is drawn last: the
    // blue object with BELOW, the yellow output with ABOVE. REPLACE does not draw the object at
    // all.
    const Case cases[] = {{FragmentFilterMode::BELOW, 0xFF0000FF},
                          {FragmentFilterMode::ABOVE, 0xFFFFFF00},
                          {FragmentFilterMode::REPLACE, 0xFFFFFF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        root().removeChildren();
        auto quad = quadAt(24, 24, 16, 16, 0x0000FF);
        auto glow = BlurFilter::createGlow();
        glow->setMode(c.mode);
        quad->setFilter(glow);
        root().addChild(quad);
        const platform::BitmapData& frame = harness.renderFrame();
        EXPECT_TRUE(pixelNear(frame, 32, 32, c.centre, 6));
        // Just outside the object: yellow, fading with the distance.
        const std::uint32_t near = frame.getPixel32(22, 32);
        // The object's left edge is at 24, so the two samples lie 2 and 5 pixels outside it.
        const std::uint32_t far = frame.getPixel32(19, 32);
        EXPECT_GT(red(near), 60);
        EXPECT_NEAR(red(near), green(near), 2);
        // Almost no blue may remain: the glow takes only the object's shape and replaces its
        // colour with the tint.
        EXPECT_LE(blue(near), 2);
        EXPECT_LT(red(far), red(near));
        // With blur 1 at resolution 0.5 the margin is 8 pixels, so the output starts at 16 and
        // this pixel stays the black of the stage.
        EXPECT_TRUE(pixelNear(frame, 4, 4, 0xFF000000));
        glow->dispose();
    }
}

TEST_F(BlurRender, GlowDefaultsAndPlainBlurAfterTheTintIsSwitchedOff) {
    auto glow = BlurFilter::createGlow();
    EXPECT_EQ(glow->mode(), FragmentFilterMode::BELOW);
    EXPECT_TRUE(glow->uniformColor());
    EXPECT_EQ(glow->color(), (std::array<double, 4>{1, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(glow->resolution(), 0.5);
    EXPECT_DOUBLE_EQ(glow->blurX(), 1.0);
    EXPECT_DOUBLE_EQ(glow->blurY(), 1.0);

    auto quad = quadAt(24, 24, 16, 16, 0x0000FF);
    quad->setFilter(glow);
    root().addChild(quad);
    // Without the uniform colour the same blur keeps the colours of the object, so the edge turns
    // from yellow to blue.
    glow->setUniformColor(false);
    const std::uint32_t edge = harness.renderFrame().getPixel32(22, 32);
    EXPECT_GT(blue(edge), 60);  // the object's own colour, blurred
    EXPECT_LE(red(edge), 2);
    EXPECT_LE(green(edge), 2);
    glow->dispose();
}

TEST(BlurDropShadow, DefaultsAndPicture) {
    EngineHarness::Options options;
    // A black shadow would not show on a black stage, so this test builds its own harness with a
    // white one and does not use the fixture.
    options.color = 0xFFFFFF;
    EngineHarness harness(options);
    auto shadow = BlurFilter::createDropShadow();
    // The two offsets differ by about 0.0023, far more than the tolerance, so swapped axes would
    // be noticed.
    EXPECT_NEAR(shadow->offsetX(), 2.8296, 1e-4);
    EXPECT_NEAR(shadow->offsetY(), 2.8273, 1e-4);
    EXPECT_EQ(shadow->mode(), FragmentFilterMode::BELOW);
    EXPECT_EQ(shadow->color(), (std::array<double, 4>{0, 0, 0, 0.5}));

    struct Case {
        const char* mode;
        std::uint32_t inside;  // (27, 27): under the object and the shadow's middle
    };
    // The shadow is black at alpha 0.5. Over the red object it halves red to 0x80; over the bare
    // white stage it leaves 0x808080; below the opaque object it is hidden.
    const Case cases[] = {{FragmentFilterMode::BELOW, 0xFFFF0000},
                          {FragmentFilterMode::ABOVE, 0xFF800000},
                          {FragmentFilterMode::REPLACE, 0xFF808080}};
    // The object covers 12..36, the shadow's middle about 14.8..38.8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        harness.root()->removeChildren();
        auto quad = quadAt(12, 12, 24, 24, 0xFF0000);
        // One filter serves all three cases, so the mode has to be set again before each frame.
        shadow->setMode(c.mode);
        quad->setFilter(shadow);
        harness.root()->addChild(quad);
        const platform::BitmapData& frame = harness.renderFrame();
        EXPECT_TRUE(pixelNear(frame, 27, 27, c.inside, 4));
        // Below and right of the object: shadow; above and left: none.
        const std::uint32_t lowerRight = frame.getPixel32(37, 37);
        // The point (37, 37) lies past the object's edge at 36 but within the shadow's 38.8, so it
        // must be darker than the white stage. Equal red and blue show that nothing of the
        // object's red came through.
        EXPECT_LT(red(lowerRight), 235);
        EXPECT_NEAR(red(lowerRight), blue(lowerRight), 2);
        EXPECT_TRUE(pixelNear(frame, 10, 10, 0xFFFFFFFF, 6));
    }
    shadow->dispose();
}

TEST_F(BlurRender, SecondFilterReusesTheRegisteredPrograms) {
    // Creating the first filter registers both programs under their names in the engine. The
    // second one must find them there, even with other amounts, since these reach the shader as
    // constants and not as program code.
    BlurFilter first;
    platform::Program3D* normal = harness.engine().getProgram(BlurFilter::NORMAL_PROGRAM_NAME);
    platform::Program3D* tinted = harness.engine().getProgram(BlurFilter::TINTED_PROGRAM_NAME);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(tinted, nullptr);
    BlurFilter second(3, 3);
    EXPECT_EQ(harness.engine().getProgram(BlurFilter::NORMAL_PROGRAM_NAME), normal);
    EXPECT_EQ(harness.engine().getProgram(BlurFilter::TINTED_PROGRAM_NAME), tinted);
    first.dispose();
    second.dispose();
}

}  // namespace
}  // namespace engine
