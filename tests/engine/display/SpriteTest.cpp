// Flattened and clipped sprites: the logic on plain trees, the pictures on
// the headless GPU.

#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "platform/BitmapData.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"
#include "support/TestBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace engine {
namespace {

using platform::Point;
using platform::Rectangle;
using test_support::EngineHarness;
using test_support::pixelNear;

using test_support::quadAt;

// Compares each component on its own with a tiny tolerance, because rectangles that went through a
// rotation carry rounding errors from sine and cosine.
void expectRectNear(const Rectangle& actual, const Rectangle& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// --- logic, no GPU ---------------------------------------------------------

TEST(Sprite, FlattenThenUnflattenBeforeAnyRenderCompilesNothing) {
    auto sprite = std::make_shared<Sprite>();
    EXPECT_FALSE(sprite->isFlattened());
    sprite->flatten();
    EXPECT_TRUE(sprite->isFlattened());
    // flatten() only marks the sprite; the batches are compiled at the next render. Until then
    // isFlattened() is true while there are no contents, so callers have to handle null.
    EXPECT_EQ(sprite->flattenedContents(), nullptr);
    sprite->unflatten();
    EXPECT_FALSE(sprite->isFlattened());
    EXPECT_EQ(sprite->flattenedContents(), nullptr);
}

TEST(Sprite, FlattenBroadcastsIntoTheSubtreeAtOnce) {
    auto sprite = std::make_shared<Sprite>();
    auto inner = std::make_shared<Sprite>();
    auto leaf = std::make_shared<lumiva_test::TestBox>(1, 1);
    inner->addChild(leaf);
    sprite->addChild(inner);
    int innerCalls = 0;
    int leafCalls = 0;
    // One listener sits on a direct child and one a level deeper. No frame is rendered here, so
    // the counts show that the event arrives inside the flatten() call itself and exactly once per
    // object.
    inner->addEventListener(Event::FLATTEN, makeListener([&] { ++innerCalls; }));
    leaf->addEventListener(Event::FLATTEN, makeListener([&] { ++leafCalls; }));
    sprite->flatten();
    EXPECT_EQ(innerCalls, 1);
    EXPECT_EQ(leafCalls, 1);
}

TEST(Sprite, ClipRectWriteCopiesAndReadGivesTheSpritesOwn) {
    Sprite sprite;
    EXPECT_EQ(sprite.clipRect(), nullptr);
    Rectangle given(0, 0, 10, 10);
    sprite.setClipRect(given);
    given.width = 99;  // the sprite keeps its copy
    ASSERT_NE(sprite.clipRect(), nullptr);
    EXPECT_EQ(*sprite.clipRect(), Rectangle(0, 0, 10, 10));

    // The pointer leads to the sprite's own rectangle, so writing through it moves the clip
    // without a call to the setter.
    Rectangle* own = sprite.clipRect();
    own->width = 20;  // the rectangle read is the sprite's own
    EXPECT_EQ(sprite.getClipRect(&sprite), Rectangle(0, 0, 20, 10));

    sprite.setClipRect(Rectangle(1, 2, 3, 4));  // written into the same instance
    // The address stays the same across a write, so a pointer taken earlier shows the new values.
    EXPECT_EQ(sprite.clipRect(), own);
    EXPECT_EQ(*own, Rectangle(1, 2, 3, 4));

    // Null removes the clip. Both getters then report that there is none, instead of an empty
    // rectangle, which would mean that nothing is visible.
    sprite.setClipRect(nullptr);
    EXPECT_EQ(sprite.clipRect(), nullptr);
    EXPECT_EQ(sprite.getClipRect(&sprite), std::nullopt);
}

TEST(Sprite, ClipRectInAnotherSpaceIsTheBoundingBoxOfTheTurnedRectangle) {
    auto parent = std::make_shared<Sprite>();
    auto sprite = std::make_shared<Sprite>();
    parent->addChild(sprite);
    sprite->setX(50);
    sprite->setRotation(std::numbers::pi / 4);
    sprite->setClipRect(Rectangle(0, 0, 100, 100));
    Rectangle result;
    const std::optional<Rectangle> clip = sprite->getClipRect(parent.get(), &result);
    ASSERT_TRUE(clip.has_value());
    // A square of 100 turned by 45° is as wide and as high as its diagonal, about 141.4. Its
    // corner at the origin becomes the top of the box, so the box reaches 70.7 to either side of x
    // = 50 and starts at y = 0.
    const double side = 100 * std::sqrt(2.0);
    expectRectNear(*clip, Rectangle(50 - side / 2, 0, side, side));
    // The rectangle passed in receives the same values as the one returned.
    EXPECT_EQ(result, *clip);
}

TEST(Sprite, BoundsAreCutToTheClipRect) {
    struct Case {
        const char* name;
        Rectangle child;  // x, y, w, h of a box in the sprite
        Rectangle expected;
    };
    // The clip is 0..50 on both axes. A box covering 30..70 keeps 30..50, a size of 20. With no
    // overlap the bounds become all zero, not an empty rectangle at the child's position.
    const Case cases[] = {
        {"inside", {10, 10, 5, 5}, {10, 10, 5, 5}},
        {"overlapping", {30, 30, 40, 40}, {30, 30, 20, 20}},
        {"outside", {60, 60, 10, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = std::make_shared<Sprite>();
        auto box = std::make_shared<lumiva_test::TestBox>(c.child.width, c.child.height);
        box->setX(c.child.x);
        box->setY(c.child.y);
        sprite->addChild(box);
        sprite->setClipRect(Rectangle(0, 0, 50, 50));
        EXPECT_EQ(sprite->getBounds(sprite.get()), c.expected);
        // Starts with ones, so the zeros of the "outside" row show that the result is written even
        // when nothing is left.
        Rectangle result(1, 1, 1, 1);
        (void)sprite->getBounds(sprite.get(), &result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(Sprite, HitTestOutsideTheClipRectHitsNothing) {
    auto sprite = std::make_shared<Sprite>();
    // Larger than the clip, so every tested point lies on the box and a miss can only come from
    // the clip.
    auto box = std::make_shared<lumiva_test::TestBox>(100, 100);
    sprite->addChild(box);
    sprite->setClipRect(Rectangle(0, 0, 50, 50));
    struct Case {
        Point point;
        bool hits;
    };
    // The left and top edges belong to the clip, the right and bottom ones do not: 0 and 49.9 hit,
    // 50 misses.
    const Case cases[] = {{{10, 10}, true}, {{0, 0}, true}, {{49.9, 49.9}, true},
                          {{50, 10}, false}, {{10, 50}, false}, {{80, 80}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        // Asks only whether the box was found, so a miss may be null or some other object.
        EXPECT_EQ(sprite->hitTest(c.point) == box.get(), c.hits);
    }
}

// --- pictures ----------------------------------------------------------------

class SpriteRender : public ::testing::Test {
protected:
    EngineHarness harness;
    Sprite& root() { return *harness.root(); }
    // The count covers the latest frame only, so read it before rendering the next one.
    int drawCount() { return harness.engine().renderSupport().drawCount(); }
};

// Three stand-alone batches of quads draw with one call each; flattened, they
// share one batch. The picture stays the same.
TEST_F(SpriteRender, FlattenedSpriteDrawsTheSamePictureWithFewerDrawCalls) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setX(4);
    sprite->setY(2);
    const std::uint32_t colors[] = {0xFF0000, 0x00FF00, 0x0000FF};
    // The batches stand side by side at x 0, 16 and 32, each with one quad 12 wide, so no pixel
    // depends on the order in which they are merged.
    for (int i = 0; i < 3; ++i) {
        auto batch = std::make_shared<QuadBatch>();
        auto quad = quadAt(0, 0, 12, 40, colors[i]);
        batch->addQuad(*quad);
        batch->setX(i * 16.0);
        sprite->addChild(batch);
    }
    auto half = quadAt(0, 44, 40, 10, 0xFFFFFF);
    half->setAlpha(0.5);
    sprite->addChild(half);
    root().addChild(sprite);

    // Held by value, unlike the later frame, because it has to survive the next renderFrame() to
    // be compared with it.
    const platform::BitmapData live = harness.renderFrame();
    const int liveDraws = drawCount();
    sprite->flatten();
    const platform::BitmapData& flat = harness.renderFrame();
    EXPECT_TRUE(test_support::imageNear(flat, [&](int x, int y) { return live.getPixel32(x, y); }, 1,
                                        "flattened_sprite"));
    // Three batches and the loose half-transparent quad make four draws. None of them has a
    // texture and all use the same blend mode, so flattening merges them; the quad's alpha does
    // not need a batch of its own.
    EXPECT_EQ(liveDraws, 4);
    EXPECT_EQ(drawCount(), 1);
    ASSERT_NE(sprite->flattenedContents(), nullptr);
    EXPECT_EQ(sprite->flattenedContents()->size(), 1u);
}

TEST_F(SpriteRender, FlattenedSpriteKeepsItsPictureUntilFlattenedAgainOrUnflattened) {
    auto sprite = std::make_shared<Sprite>();
    auto child = quadAt(0, 0, 8, 8, 0x00FF00);
    sprite->addChild(child);
    root().addChild(sprite);
    sprite->flatten();
    // This first render compiles the contents, with the child still at x = 0.
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 4, 4, 0xFF00FF00));

    child->setX(20);  // the cache does not follow
    const platform::BitmapData& stale = harness.renderFrame();
    EXPECT_TRUE(pixelNear(stale, 4, 4, 0xFF00FF00));
    // Live drawing would show the child here, at 20 + 4, so black means the compiled contents were
    // used.
    EXPECT_TRUE(pixelNear(stale, 24, 4, 0xFF000000));

    sprite->setY(30);  // the sprite's own placement applies at every draw
    const platform::BitmapData& moved = harness.renderFrame();
    EXPECT_TRUE(pixelNear(moved, 4, 34, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(moved, 4, 4, 0xFF000000));

    // Calling it on a sprite that is already flattened is allowed and has the contents compiled
    // again at the next render.
    sprite->flatten();  // recompiled: the child's new place
    const platform::BitmapData& again = harness.renderFrame();
    EXPECT_TRUE(pixelNear(again, 24, 34, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(again, 4, 34, 0xFF000000));

    // Moved after the last compile, so only live drawing can show it at x = 44.
    child->setX(40);
    sprite->unflatten();  // live again
    EXPECT_FALSE(sprite->isFlattened());
    EXPECT_EQ(sprite->flattenedContents(), nullptr);
    const platform::BitmapData& live = harness.renderFrame();
    EXPECT_TRUE(pixelNear(live, 44, 34, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(live, 24, 34, 0xFF000000));
}

TEST_F(SpriteRender, FlattenedAlphaMultipliesWithTheParentsAtDrawTime) {
    auto outer = std::make_shared<Sprite>();
    outer->setAlpha(0.5);
    auto sprite = std::make_shared<Sprite>();
    sprite->addChild(quadAt(0, 0, 16, 16, 0xFFFFFF));
    outer->addChild(sprite);
    root().addChild(outer);
    sprite->flatten();
    sprite->setAlpha(0.5);  // not baked in: applies at the draw
    // The two alphas give 0.5 × 0.5 × 255 = 64, or 0x40. The sprite's alpha was set before this
    // first render compiled the contents, so the compile has to leave it out; counting it twice
    // would give about 0x20.
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFF404040, 2));
}

TEST_F(SpriteRender, FlattenedBatchesInAutoTakeTheEnclosingModeWhenDrawn) {
    auto parent = std::make_shared<Sprite>();
    auto sprite = std::make_shared<Sprite>();
    sprite->addChild(quadAt(0, 0, 16, 16, 0x0000FF));
    parent->addChild(sprite);
    root().addChild(quadAt(0, 0, 64, 64, 0xFF0000));
    root().addChild(parent);
    sprite->flatten();
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFF0000FF));  // normal: blue covers red
    parent->setBlendMode(BlendMode::ADD);
    // Blue added to the red behind it gives magenta. There is no second flatten(), so the compiled
    // batch must have kept its mode open instead of fixing the one it was first drawn with.
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFFFF00FF));  // the parent's "add"
}

TEST_F(SpriteRender, NestedClipRectsCutTheirChildren) {
    auto outer = std::make_shared<Sprite>();
    outer->setClipRect(Rectangle(8, 8, 40, 40));
    outer->addChild(quadAt(0, 0, 64, 64, 0xFF0000));
    auto inner = std::make_shared<Sprite>();
    inner->setX(24);
    inner->setY(24);
    // On the stage this is x 24..64, y 24..32. Cut by the outer clip, which ends at 48, it leaves
    // x 24..48, y 24..32.
    inner->setClipRect(Rectangle(0, 0, 40, 8));  // reaches past the outer clip
    // The offset of -24 cancels the sprite's position, so the quad covers the whole frame and the
    // clips alone shape the green area.
    inner->addChild(quadAt(-24, -24, 64, 64, 0x00FF00));
    outer->addChild(inner);
    root().addChild(outer);
    root().addChild(quadAt(60, 60, 4, 4, 0x0000FF));  // after both pops: unclipped

    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(test_support::imageNear(
        frame,
        [](int x, int y) -> std::uint32_t {
            // The tests run from the topmost layer down, since the first match decides the pixel.
            if (x >= 60 && y >= 60) return 0xFF0000FF;
            if (x >= 24 && x < 48 && y >= 24 && y < 32) return 0xFF00FF00;
            if (x >= 8 && x < 48 && y >= 8 && y < 48) return 0xFFFF0000;
            return 0xFF000000;
        },
        1, "nested_clips"));
    // Every push had its pop; a leftover entry would clip whatever is drawn next.
    EXPECT_EQ(harness.engine().renderSupport().clipRectStackSize(), 0);
}

TEST_F(SpriteRender, RotatedClipUsesItsBoundingBoxOnTheStage) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setX(32);
    sprite->setRotation(std::numbers::pi / 4);
    sprite->setClipRect(Rectangle(0, 0, 20, 20));
    // Big enough to cover the clip's bounding box even when turned, so the visible shape is that
    // of the clip.
    sprite->addChild(quadAt(-100, -100, 200, 200, 0xFFFFFF));
    root().addChild(sprite);
    const platform::BitmapData& frame = harness.renderFrame();
    // The turned square spans x 32 ± 14.1, y 0..28.3 on the stage.
    EXPECT_TRUE(pixelNear(frame, 19, 1, 0xFFFFFFFF));  // a corner of the box outside the square
    // Near the opposite corner: the box ends at about x 46.1 and y 28.3. The two black samples lie
    // just left of its start at 17.9 and just below its end.
    EXPECT_TRUE(pixelNear(frame, 44, 27, 0xFFFFFFFF));
    EXPECT_TRUE(pixelNear(frame, 16, 10, 0xFF000000));
    EXPECT_TRUE(pixelNear(frame, 32, 30, 0xFF000000));
}

TEST_F(SpriteRender, EmptyClipDrawsNothingAndLeavesTheClipStackAsItWas) {
    struct Case {
        const char* name;
        Rectangle clip;
        bool flattened;
    };
    // The enclosing clip is 0..32, so a clip starting at 40 shares no area with it. The flattened
    // row checks the same rule on the path that draws compiled contents.
    const Case cases[] = {
        {"outside the enclosing clip", {40, 40, 10, 10}, false},
        {"zero width", {0, 0, 0, 30}, false},
        {"outside, flattened", {40, 40, 10, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root().removeChildren();
        auto outer = std::make_shared<Sprite>();
        outer->setClipRect(Rectangle(0, 0, 32, 32));
        auto sprite = std::make_shared<Sprite>();
        sprite->setClipRect(c.clip);
        sprite->addChild(quadAt(0, 0, 64, 64, 0xFFFFFF));
        if (c.flattened) sprite->flatten();
        outer->addChild(sprite);
        root().addChild(outer);
        const platform::BitmapData& frame = harness.renderFrame();
        // An empty clip must not be mistaken for no clip, which would fill the frame with white.
        EXPECT_TRUE(test_support::imageNear(frame, [](int, int) { return 0xFF000000u; }, 0));
        EXPECT_EQ(harness.engine().renderSupport().clipRectStackSize(), 0);
        // The children are skipped altogether, not sent to the GPU with an empty clip.
        EXPECT_EQ(drawCount(), 0);
    }
}

TEST_F(SpriteRender, FlattenedSpriteIsClippedToo) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setClipRect(Rectangle(0, 0, 16, 16));
    sprite->addChild(quadAt(0, 0, 64, 64, 0x00FF00));
    root().addChild(sprite);
    sprite->flatten();
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 8, 8, 0xFF00FF00));
    // One sample beyond the right edge and one below the bottom edge, so both axes are checked.
    EXPECT_TRUE(pixelNear(frame, 20, 8, 0xFF000000));
    EXPECT_TRUE(pixelNear(frame, 8, 20, 0xFF000000));
}

TEST_F(SpriteRender, TouchOutsideTheClipRectHitsNothingOnTheStage) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setX(10);
    sprite->setClipRect(Rectangle(0, 0, 20, 20));
    auto child = quadAt(0, 0, 40, 40, 0xFFFFFF);
    sprite->addChild(child);
    root().addChild(sprite);
    EXPECT_EQ(harness.stage().hitTest(Point(15, 15), true), child.get());
    // In the sprite's own space this is x = 25: still on the child, which is 40 wide, but past the
    // clip's 20. The touch falls through to the stage.
    EXPECT_EQ(harness.stage().hitTest(Point(35, 15), true), &harness.stage());
}

}  // namespace
}  // namespace engine
