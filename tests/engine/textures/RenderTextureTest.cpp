// Render textures drawn into between frames and shown through an image on
// the headless GPU.

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/RenderTexture.h"
#include "platform/BitmapData.h"
#include "platform/geom/Matrix.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace engine {
namespace {

using test_support::EngineHarness;
using test_support::pixelNear;

using test_support::quadAt;

// Expected frame pixels as 0xAARRGGBB. Black is also what the frame shows where nothing was drawn,
// so it stands for "empty" in these tests.
constexpr std::uint32_t BLACK = 0xFF000000;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t GREEN = 0xFF00FF00;
constexpr std::uint32_t BLUE = 0xFF0000FF;

class RenderTextureFixture : public ::testing::Test {
protected:
    // The texture shown at the stage's top-left corner, then one frame.
    const platform::BitmapData& show(const std::shared_ptr<Texture>& texture) {
        // Drops the image of an earlier call, so a test can show its texture more than once
        // without the pictures piling up.
        harness.root()->removeChildren();
        harness.root()->addChild(std::make_shared<Image>(texture));
        return harness.renderFrame();
    }

    // Declared before the quads: members are built in this order and destroyed in reverse, so the
    // engine outlives them.
    EngineHarness harness;
    // The two quads do not overlap; the tests probe their centres, (4, 4) for red and (20, 20) for
    // green.
    std::shared_ptr<Quad> red = quadAt(0, 0, 8, 8, 0xFF0000);
    std::shared_ptr<Quad> green = quadAt(16, 16, 8, 8, 0x00FF00);
};

TEST_F(RenderTextureFixture, PersistentTextureKeepsEarlierDrawsAndPlainOneDoesNot) {
    struct Case {
        bool persistent;
        std::uint32_t earlier;
    };
    // The second draw decides the case: a plain texture is emptied before green goes in, so the
    // red spot reads black, while a persistent one carries red over.
    const Case cases[] = {{true, RED}, {false, BLACK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persistent);
        auto texture = std::make_shared<RenderTexture>(32, 32, c.persistent, 1.0);
        EXPECT_EQ(texture->isPersistent(), c.persistent);
        texture->draw(red.get());
        texture->draw(green.get());
        const platform::BitmapData& frame = show(texture);
        EXPECT_TRUE(pixelNear(frame, 4, 4, c.earlier));
        EXPECT_TRUE(pixelNear(frame, 20, 20, GREEN));
        EXPECT_TRUE(pixelNear(frame, 28, 4, BLACK));
        texture->dispose();
        texture->dispose();  // twice is safe
    }
}

TEST_F(RenderTextureFixture, EveryPersistentDrawSwapsTheTwoTextures) {
    auto texture = std::make_shared<RenderTexture>(32, 32, true, 1.0);
    // The raw pointers are compared as identities, to tell which of the two textures is current.
    const ConcreteTexture* first = texture->root();
    texture->draw(red.get());
    const ConcreteTexture* second = texture->root();
    EXPECT_NE(second, first);
    EXPECT_EQ(texture->base(), second->base());
    texture->draw(green.get());
    // With two textures the second swap leads back to the first. Red was drawn into the other one,
    // so finding it below shows that a swap carries the earlier picture along.
    EXPECT_EQ(texture->root(), first);

    texture->draw(nullptr);  // nothing: no swap, no clear
    EXPECT_EQ(texture->root(), first);
    const platform::BitmapData& frame = show(texture);
    EXPECT_TRUE(pixelNear(frame, 4, 4, RED));
    EXPECT_TRUE(pixelNear(frame, 20, 20, GREEN));
    texture->dispose();
}

TEST_F(RenderTextureFixture, DrawsInsideABundleShareOneSwap) {
    auto texture = std::make_shared<RenderTexture>(32, 32, true, 1.0);
    texture->draw(quadAt(0, 24, 8, 8, 0x0000FF).get());
    // Taken after the blue draw, so just the swaps of the bundle count. One swap per draw would
    // make two and end on this same texture again, which the inequality below would catch.
    const ConcreteTexture* before = texture->root();
    int calls = 0;
    texture->drawBundled([&] {
        texture->draw(red.get());
        texture->draw(green.get());
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_NE(texture->root(), before);  // one swap, not three
    const platform::BitmapData& frame = show(texture);
    // Blue was drawn before the bundle, so the bundle's swap must bring it along.
    EXPECT_TRUE(pixelNear(frame, 4, 28, BLUE));
    EXPECT_TRUE(pixelNear(frame, 4, 4, RED));
    EXPECT_TRUE(pixelNear(frame, 20, 20, GREEN));
    texture->dispose();
}

TEST_F(RenderTextureFixture, DrawTakesAMatrixInsteadOfThePlacementAndMultipliesAlpha) {
    auto texture = std::make_shared<RenderTexture>(32, 32, false, 1.0);
    // Moves by (20, 0) without scaling, so the quad covers x 20 to 27 and y 0 to 7, with its
    // centre at (24, 4).
    const platform::Matrix matrix(1, 0, 0, 1, 20, 0);
    texture->draw(green.get(), &matrix, 0.5);  // green's own (16, 16) is not used
    const platform::BitmapData& frame = show(texture);
    // Half of 255 is 127.5, about 0x80, over the black background; the tolerance of 2 covers
    // rounding.
    EXPECT_TRUE(pixelNear(frame, 24, 4, 0xFF008000, 2));
    EXPECT_TRUE(pixelNear(frame, 20, 20, BLACK));
    texture->dispose();
}

TEST_F(RenderTextureFixture, ClearEmptiesTheLatestContentForGood) {
    auto texture = std::make_shared<RenderTexture>(32, 32, true, 1.0);
    texture->draw(red.get());
    texture->clear();
    // Shown once before the next draw, to check the clear by itself.
    EXPECT_TRUE(pixelNear(show(texture), 4, 4, BLACK));
    // This draw swaps textures and carries the earlier picture over. Had the clear missed what the
    // swap copies, red would come back here.
    texture->draw(green.get());
    const platform::BitmapData& frame = show(texture);
    EXPECT_TRUE(pixelNear(frame, 4, 4, BLACK));
    EXPECT_TRUE(pixelNear(frame, 20, 20, GREEN));
    texture->dispose();
}

TEST_F(RenderTextureFixture, ThrowingBlockLeavesTheTextureAndTheScreenUsable) {
    auto texture = std::make_shared<RenderTexture>(32, 32, true, 1.0);
    texture->draw(red.get());
    // The exception must pass through drawBundled to the caller, after the bundle has been ended;
    // otherwise the blue draw below would still count as part of it.
    EXPECT_THROW(texture->drawBundled([&] {
        texture->draw(green.get());
        throw std::runtime_error("block failed");
    }),
                 std::runtime_error);
    // The block's own draw was sent before the bundle ended.
    texture->draw(quadAt(0, 24, 8, 8, 0x0000FF).get());
    const platform::BitmapData& frame = show(texture);
    EXPECT_TRUE(pixelNear(frame, 4, 4, RED));
    EXPECT_TRUE(pixelNear(frame, 20, 20, GREEN));
    EXPECT_TRUE(pixelNear(frame, 4, 28, BLUE));
    texture->dispose();
}

// A size that is not a power of two sits in a larger root: the projection
// spans the whole root and drawing stays inside the used region.
TEST_F(RenderTextureFixture, DrawingIsClippedToTheUsedRegionOfAPaddedRoot) {
    // Each side rounds up by itself: 48 and 40 both become 64.
    auto texture = std::make_shared<RenderTexture>(48, 40, false, 1.0);
    ASSERT_EQ(texture->root()->nativeWidth(), 64);
    ASSERT_EQ(texture->root()->nativeHeight(), 64);
    // The quad is as large as the root, so nothing but the clipping can keep the padding black.
    texture->draw(quadAt(0, 0, 64, 64, 0xFFFFFF).get());
    // Shows the root instead of the render texture, because the latter would display its 48x40
    // region and hide the padding.
    const platform::BitmapData& frame = show(texture->root()->shared_from_this());
    EXPECT_TRUE(test_support::imageNear(
        frame, [](int x, int y) { return x < 48 && y < 40 ? 0xFFFFFFFFu : BLACK; }, 1, "render_texture_padded"));
    texture->dispose();
}

TEST_F(RenderTextureFixture, StageDrawsNormallyBetweenRenderTextureDraws) {
    auto texture = std::make_shared<RenderTexture>(32, 32, true, 1.0);
    // The image is made once, before the first draw. The texture swaps its root in the loop, so
    // the image has to pick up the current root when it is rendered.
    harness.root()->addChild(std::make_shared<Image>(texture));
    harness.root()->addChild(quadAt(40, 40, 8, 8, 0x0000FF));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        texture->draw(quadAt(frame * 8.0, 0, 8, 8, 0xFF0000).get());
        const platform::BitmapData& picture = harness.renderFrame();
        // The red quads sit side by side, so frame 2 checks x = 4, 12 and 20: what earlier frames
        // drew must still be there.
        for (int i = 0; i <= frame; ++i) EXPECT_TRUE(pixelNear(picture, i * 8 + 4, 4, RED));
        // The blue quad lies on the stage, outside the texture. It lands at its place when the
        // screen's target and projection are back after the texture draw.
        EXPECT_TRUE(pixelNear(picture, 44, 44, BLUE));
        EXPECT_TRUE(pixelNear(picture, 4, 20, BLACK));
    }
    texture->dispose();
}

}  // namespace
}  // namespace engine
