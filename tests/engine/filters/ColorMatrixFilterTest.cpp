// The colour matrix filter: matrix arithmetic of the adjustments, and the
// colours it gives a red picture on the headless GPU.

#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/errors/ArgumentError.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "platform/BitmapData.h"
#include "platform/gpu/Program3D.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace engine {
namespace {

using test_support::EngineHarness;
using test_support::pixelNear;

// The size check leaves only this helper when it fails, so the loop never reads past the shorter
// vector, but the calling test goes on.
void expectMatrixNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

const std::vector<double> kIdentity(ColorMatrixFilter::IDENTITY.begin(), ColorMatrixFilter::IDENTITY.end());

class ColorMatrix : public ::testing::Test {
protected:
    EngineHarness harness;
    Sprite& root() { return *harness.root(); }
};

TEST_F(ColorMatrix, NewFilterHoldsTheIdentity) {
    ColorMatrixFilter filter;
    expectMatrixNear(filter.matrix(), kIdentity, 0);
    // The shader's form is four rows of four factors followed by the four offsets, while the user
    // matrix keeps each offset as the fifth value of its row.
    expectMatrixNear(filter.shaderMatrix(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0);
    filter.dispose();
}

TEST_F(ColorMatrix, AdjustmentsGiveTheirMatrices) {
    // These brightness weights add up to 1. A hue turn of 1 therefore gives rows that also add up
    // to 1, such as 2 * r - 1 + 2 * g + 2 * b, and greys stay as they are.
    const double r = 0.299, g = 0.587, b = 0.114;
    struct Case {
        const char* name;
        std::function<void(ColorMatrixFilter&)> adjust;
        std::vector<double> expected;
    };
    // Offsets are in colour steps of 0 to 255, so brightness 0.5 adds 127.5. In the last case
    // brightness 0.1 adds 25.5, which contrast scales by 1.5 to 38.25 and then shifts by 128 * (1
    // - 1.5) = -64, giving -25.75. The opposite order would give -64 + 25.5 = -38.5.
    const Case cases[] = {
        {"brightness 0.5", [](ColorMatrixFilter& f) { f.adjustBrightness(0.5); },
         {1, 0, 0, 0, 127.5, 0, 1, 0, 0, 127.5, 0, 0, 1, 0, 127.5, 0, 0, 0, 1, 0}},
        {"saturation -1", [](ColorMatrixFilter& f) { f.adjustSaturation(-1); },
         {r, g, b, 0, 0, r, g, b, 0, 0, r, g, b, 0, 0, 0, 0, 0, 1, 0}},
        {"hue 0", [](ColorMatrixFilter& f) { f.adjustHue(0); }, kIdentity},
        {"hue 1", [](ColorMatrixFilter& f) { f.adjustHue(1); },
         {2 * r - 1, 2 * g, 2 * b, 0, 0, 2 * r, 2 * g - 1, 2 * b, 0, 0, 2 * r, 2 * g, 2 * b - 1, 0, 0, 0, 0, 0, 1, 0}},
        {"invert twice", [](ColorMatrixFilter& f) { f.invert(); f.invert(); }, kIdentity},
        {"reset", [](ColorMatrixFilter& f) { f.adjustHue(0.3); f.adjustContrast(0.2); f.reset(); }, kIdentity},
        // The earlier adjustment acts first; the later one also scales its offset.
        {"brightness then contrast", [](ColorMatrixFilter& f) { f.adjustBrightness(0.1); f.adjustContrast(0.5); },
         {1.5, 0, 0, 0, -25.75, 0, 1.5, 0, 0, -25.75, 0, 0, 1.5, 0, -25.75, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, because adjustments build on the matrix already held.
        ColorMatrixFilter filter;
        c.adjust(filter);
        expectMatrixNear(filter.matrix(), c.expected, 1e-9);
        filter.dispose();
    }
}

TEST_F(ColorMatrix, ShaderMatrixMovesOffsetsLastInColourFractions) {
    ColorMatrixFilter filter;
    filter.adjustBrightness(0.5);
    const std::vector<double>& shader = filter.shaderMatrix();
    ASSERT_EQ(shader.size(), 20u);
    // Elements 16 to 18 are the offsets of red, green and blue, 127.5 / 255 = 0.5; the alpha
    // offset in 19 is left at 0.
    for (int i = 16; i < 19; ++i) EXPECT_DOUBLE_EQ(shader[static_cast<std::size_t>(i)], 0.5);
    EXPECT_DOUBLE_EQ(shader[19], 0.0);

    // Editing the user matrix in place reaches the shader only with the next change.
    filter.matrix()[0] = 2.0;
    // The shader matrix is a separate copy, refreshed by the filter's own methods, so it still
    // holds the old 1.
    EXPECT_DOUBLE_EQ(filter.shaderMatrix()[0], 1.0);
    // Brightness 0 adds nothing to the matrix, but the call refreshes the shader copy and so
    // carries the edited 2.0 over.
    filter.adjustBrightness(0);
    EXPECT_DOUBLE_EQ(filter.shaderMatrix()[0], 2.0);
    filter.dispose();
}

TEST_F(ColorMatrix, WrongLengthsAreRefusedAndChangeNothing) {
    ColorMatrixFilter filter;
    // Moves the matrix away from the identity, so a refused call that resets it on the way is
    // noticed as well.
    filter.adjustBrightness(0.2);
    const std::vector<double> before = filter.matrix();
    const std::vector<double> shorter(19, 1.0);
    const std::vector<double> longer(21, 1.0);
    // Lengths just below and just above 20 cover both sides of the check, and the last call covers
    // the constructor.
    const std::function<void()> calls[] = {[&] { filter.setMatrix(shorter); },
                                           [&] { filter.setMatrix(longer); },
                                           [&] { filter.concat(shorter); },
                                           [&] { ColorMatrixFilter other(shorter); }};
    for (const auto& call : calls) {
        try {
            call();
            FAIL() << "accepted";
        } catch (const ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Invalid matrix length: must be 20");
        }
    }
    // Compared exactly: the length must be checked before anything is written or multiplied.
    EXPECT_EQ(filter.matrix(), before);
    // Null is not a wrong length: it puts the identity back.
    filter.setMatrix(nullptr);
    expectMatrixNear(filter.matrix(), kIdentity, 0);
    filter.dispose();
}

TEST_F(ColorMatrix, FiltersShareTheirProgram) {
    ColorMatrixFilter first;
    platform::Program3D* program = harness.engine().getProgram(ColorMatrixFilter::PROGRAM_NAME);
    // Without this check, two failed lookups would both give null and the comparison below would
    // pass.
    ASSERT_NE(program, nullptr);
    ColorMatrixFilter second;
    EXPECT_EQ(harness.engine().getProgram(ColorMatrixFilter::PROGRAM_NAME), program);
    first.dispose();
    second.dispose();
}

// The game tints its red pictures by turning the hue and taking out colour.
TEST_F(ColorMatrix, RedPictureTakesTheAdjustedColours) {
    struct Case {
        const char* name;
        std::function<void(ColorMatrixFilter&)> adjust;
        double alpha;            // of the red quad
        std::uint32_t expected;  // over the black stage
    };
    // Taking out all colour leaves 0.299 * 255 = 76, or 0x4C, in each channel. In the half
    // transparent case red and green are half of 0x21 and 0x5C, but blue is 0x85 = 133, more than
    // half of 255: the hue turn gives about 266, which is cut to 255 only after the alpha is
    // applied.
    const Case cases[] = {
        {"identity", [](ColorMatrixFilter&) {}, 1.0, 0xFFFF0000},
        {"hue +0.5", [](ColorMatrixFilter& f) { f.adjustHue(0.5); }, 1.0, 0xFF007100},
        {"hue -0.7", [](ColorMatrixFilter& f) { f.adjustHue(-0.7); }, 1.0, 0xFF215CFF},
        {"desaturated", [](ColorMatrixFilter& f) { f.adjustSaturation(-1); }, 1.0, 0xFF4C4C4C},
        {"hue -0.7, half transparent", [](ColorMatrixFilter& f) { f.adjustHue(-0.7); }, 0.5, 0xFF102E85},
        {"inverted", [](ColorMatrixFilter& f) { f.invert(); }, 1.0, 0xFF00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root().removeChildren();
        auto quad = std::make_shared<Quad>(16, 16, 0xFF0000);
        quad->setX(8);
        quad->setY(8);
        quad->setAlpha(c.alpha);
        auto filter = std::make_shared<ColorMatrixFilter>();
        // Each case starts from a new filter holding the identity, so its colour comes from its
        // own adjustment alone.
        c.adjust(*filter);
        quad->setFilter(filter);
        root().addChild(quad);
        const platform::BitmapData& frame = harness.renderFrame();
        // The quad covers 8 to 24, so this is its centre, while (40, 40) below lies outside it. In
        // the inverted case that second point would light up if empty texels were given a colour.
        EXPECT_TRUE(pixelNear(frame, 16, 16, c.expected, 3));
        EXPECT_TRUE(pixelNear(frame, 40, 40, 0xFF000000));  // transparent texels stay transparent
        filter->dispose();
    }
}

}  // namespace
}  // namespace engine
