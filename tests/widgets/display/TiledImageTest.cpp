// The tiled image: tiles cut at the edges, validation through the queue, and
// what it draws.

#include "engine/core/Engine.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"
#include "engine/events/Event.h"
#include "engine/textures/Texture.h"
#include "engine/utils/VertexData.h"
#include "platform/BitmapData.h"
#include "platform/geom/Point.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"
#include "widgets/core/ValidationQueue.h"
#include "widgets/display/TiledImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace widgets {
namespace {

using test_support::EngineHarness;
using test_support::pixelNear;

// One drawn tile: its rectangle in the image's coordinates, and the texture coordinates of its
// bottom-right corner. These are 1 for a whole tile and the used fraction for a cut one.
struct Tile {
    double x, y, width, height, u, v;
};

class TiledImageTest : public ::testing::Test {
protected:
    std::shared_ptr<engine::Texture> texture(int width, int height, std::uint32_t color = 0xFFFFFFFF) {
        return engine::Texture::fromBitmapData(platform::BitmapData(width, height, true, color), false);
    }

    // The step runs the validation pass, so the tiles exist when this returns. Sizes set before
    // the call are included; later changes wait for another pass.
    std::shared_ptr<TiledImage> onStage(std::shared_ptr<TiledImage> image) {
        harness.root()->addChild(image);
        harness.step();
        return image;
    }

    static std::vector<Tile> tiles(const TiledImage& image) {
        std::vector<Tile> result;
        const engine::QuadBatch& batch = *image.batch();
        platform::Point uv;
        for (int i = 0; i < batch.numQuads(); ++i) {
            const platform::Rectangle r = batch.getQuadBounds(i);
            // Each quad has four vertices and the last is its bottom-right corner, so quad 2 is
            // read at vertex 11.
            batch.vertexData().getTexCoords(i * 4 + 3, uv);  // bottom-right
            result.push_back({r.x, r.y, r.width, r.height, uv.x, uv.y});
        }
        return result;
    }

    EngineHarness harness{[] {
        EngineHarness::Options options;
        options.width = 128;
        options.height = 64;
        return options;
    }()};
};

// With 32-point tiles, 100x50 takes four columns and two rows. The last column is 100 - 96 = 4
// wide (4 / 32 = 0.125) and the last row 50 - 32 = 18 high (18 / 32 = 0.5625). At texture scale 2
// a tile is 64, which leaves 36 / 64 = 0.5625 across and 50 / 64 = 0.78125 down. An exact fit must
// not add an empty column or row.
TEST_F(TiledImageTest, TilesAreCutAtTheEdges) {
    struct Case {
        const char* name;
        double textureScale, width, height;
        std::vector<Tile> expected;
    };
    const Case cases[] = {
        {"cut column and row", 1, 100, 50,
         {{0, 0, 32, 32, 1, 1}, {32, 0, 32, 32, 1, 1}, {64, 0, 32, 32, 1, 1}, {96, 0, 4, 32, 0.125, 1},
          {0, 32, 32, 18, 1, 0.5625}, {32, 32, 32, 18, 1, 0.5625}, {64, 32, 32, 18, 1, 0.5625},
          {96, 32, 4, 18, 0.125, 0.5625}}},
        {"exact fit", 1, 64, 32, {{0, 0, 32, 32, 1, 1}, {32, 0, 32, 32, 1, 1}}},
        {"texture scale 2", 2, 100, 50, {{0, 0, 64, 50, 1, 0.78125}, {64, 0, 36, 50, 0.5625, 0.78125}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = std::make_shared<TiledImage>(texture(32, 32), c.textureScale);
        image->setSize(c.width, c.height);
        onStage(image);
        const std::vector<Tile> actual = tiles(*image);
        // Stops on a different count, since the loop below indexes both lists by the same number.
        ASSERT_EQ(actual.size(), c.expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(actual[i].x, c.expected[i].x, 1e-9);
            EXPECT_NEAR(actual[i].y, c.expected[i].y, 1e-9);
            EXPECT_NEAR(actual[i].width, c.expected[i].width, 1e-9);
            EXPECT_NEAR(actual[i].height, c.expected[i].height, 1e-9);
            EXPECT_NEAR(actual[i].u, c.expected[i].u, 1e-9);
            EXPECT_NEAR(actual[i].v, c.expected[i].v, 1e-9);
        }
    }
}

// The first size is one tile, the texture size times the scale: 32 * 1.5 = 48 by 16 * 1.5 = 24.
// Tiles are built only once the image is on the stage, even if validate() is called earlier.
TEST_F(TiledImageTest, StartsAsOneTileAndDrawsNothingBeforeTheStage) {
    auto image = std::make_shared<TiledImage>(texture(32, 16), 1.5);
    EXPECT_DOUBLE_EQ(image->width(), 48);
    EXPECT_DOUBLE_EQ(image->height(), 24);
    EXPECT_EQ(image->depth(), -1);
    EXPECT_TRUE(image->isInvalid());
    image->validate();  // no queue yet
    EXPECT_EQ(image->batch()->numQuads(), 0);
    onStage(image);
    EXPECT_EQ(image->depth(), 2);  // stage, root, image
    EXPECT_EQ(image->batch()->numQuads(), 1);
    EXPECT_FALSE(image->isInvalid());
}

// Setters just mark the image and queue it, so four calls leave one queue entry and the pass
// builds 64 / 32 by 64 / 32 = 4 tiles once.
TEST_F(TiledImageTest, ChangesWithinAFrameAreValidatedOnce) {
    auto image = onStage(std::make_shared<TiledImage>(texture(32, 32)));
    const auto queue = ValidationQueue::forEngine(&harness.engine());
    image->setWidth(64);
    image->setWidth(64);
    image->setHeight(64);
    image->setColor(0xff0000);
    EXPECT_EQ(queue->numQueued(), 1u);
    harness.step();
    EXPECT_EQ(queue->numQueued(), 0u);
    EXPECT_EQ(image->batch()->numQuads(), 4);
    EXPECT_EQ(image->batch()->getQuadColor(0), 0xff0000u);

    // The same width does nothing; the same smoothing still counts as a change.
    image->setWidth(64);
    EXPECT_EQ(queue->numQueued(), 0u);
    image->setSmoothing("bilinear");
    EXPECT_EQ(queue->numQueued(), 1u);
}

TEST_F(TiledImageTest, AQueuedImageThatLeavesTheStageIsFreed) {
    // The image holds its queue; the queue must not hold the image back, or
    // both (and the image's texture) would outlive everything.
    auto image = onStage(std::make_shared<TiledImage>(texture(32, 32)));
    const auto queue = ValidationQueue::forEngine(&harness.engine());
    image->setWidth(64);
    ASSERT_EQ(queue->numQueued(), 1u);
    const std::weak_ptr<TiledImage> watched = image;
    // Takes away the parent's reference without disposing the image; the reset below takes the
    // test's own. If the image lives on after that, the queue or the image itself is holding it.
    image->removeFromParent();
    image.reset();
    EXPECT_TRUE(watched.expired());
    harness.step();  // the pass skips what is gone
    EXPECT_EQ(queue->numQueued(), 0u);
}

// The area stays 64x64 while the tile shrinks to 16, so the grid grows from 2 x 2 to 4 x 4 = 16
// tiles.
TEST_F(TiledImageTest, ANewTextureKeepsTheAreaAndTakesItsTileSize) {
    auto image = std::make_shared<TiledImage>(texture(32, 32));
    image->setSize(64, 64);
    onStage(image);
    image->setTexture(texture(16, 16));
    harness.step();
    EXPECT_DOUBLE_EQ(image->width(), 64);
    EXPECT_EQ(image->batch()->numQuads(), 16);
}

TEST_F(TiledImageTest, HitsItsAreaHalfOpenAndReportsItsBounds) {
    auto image = std::make_shared<TiledImage>(texture(32, 32));
    image->setSize(50, 40);
    image->setX(10);
    image->setScaleX(2);
    // Hit points are in the image's own coordinates, so neither x = 10 nor the scale of 2 shifts
    // them. The left and top edges belong to the area, the right and bottom ones do not.
    EXPECT_EQ(image->hitTest(platform::Point(0, 0)), image.get());
    EXPECT_EQ(image->hitTest(platform::Point(49.9, 39.9)), image.get());
    EXPECT_EQ(image->hitTest(platform::Point(50, 40)), nullptr);
    image->setTouchable(false);
    EXPECT_EQ(image->hitTest(platform::Point(1, 1), true), nullptr);
    const platform::Rectangle own = image->getBounds(image.get());
    EXPECT_DOUBLE_EQ(own.width, 50);
    auto parent = std::make_shared<engine::Sprite>();
    parent->addChild(image);
    // In the parent's space the position and scale do count: the left edge is at 10 and the width
    // is 50 * 2 = 100. The image is never on a stage here, so its bounds do not depend on a
    // validation pass.
    const platform::Rectangle inParent = image->getBounds(parent.get());
    EXPECT_DOUBLE_EQ(inParent.x, 10);
    EXPECT_DOUBLE_EQ(inParent.width, 100);
    EXPECT_DOUBLE_EQ(inParent.height, 40);
}

// The image starts with a batch of its own, which is not batchable. The changed setting reaches
// the batch with the next pass.
TEST_F(TiledImageTest, TheBatchModeFollowsUseSeparateBatch) {
    auto image = onStage(std::make_shared<TiledImage>(texture(32, 32)));
    EXPECT_FALSE(image->batch()->batchable());
    image->setUseSeparateBatch(false);
    harness.step();
    EXPECT_TRUE(image->batch()->batchable());
}

// Uses try and catch where the message matters as well as the type. FAIL() returns from the test,
// so a missing error cannot slip through.
TEST_F(TiledImageTest, BadValuesAreRefused) {
    auto image = std::make_shared<TiledImage>(texture(32, 32));
    try {
        image->setTexture(nullptr);
        FAIL() << "no error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Texture cannot be null");
    }
    try {
        image->setSmoothing("blurry");
        FAIL() << "no error";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid smoothing mode: blurry");
    }
    // A refused mode leaves the former one in place, so the check has to come before the
    // assignment.
    EXPECT_EQ(image->smoothing(), "bilinear");
    EXPECT_THROW(TiledImage(nullptr), engine::ArgumentError);
}

// An area of more tiles than one quad batch holds is drawn by several, each
// filled up to what it holds, the tiles in order across them; the grid of
// the largest stages (64-point tiles) among them. Shrunk again, the image
// keeps only its first batch.
TEST_F(TiledImageTest, LargeAreasSpreadTheirTilesOverSeveralBatches) {
    struct Case {
        double width, height;
        std::vector<int> quadsPerBatch;
    };
    const Case cases[] = {
        {7680, 4320, {8160}},                                                  // 120 x 68
        {8192, 4096, {8192}},                                                  // 128 x 64: one full batch
        {8192, 4097, {8192, 128}},                                             // one more row
        {8192, 4320, {8192, 512}},                                             // 128 x 68
        {16384, 16384, {8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192}},      // 256 x 256
    };
    // The same image goes through all the cases, so batches are added to those left by the size
    // before instead of starting from none.
    auto image = onStage(std::make_shared<TiledImage>(texture(64, 64)));
    const auto queue = ValidationQueue::forEngine(&harness.engine());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        image->setSize(c.width, c.height);
        // Runs the pass directly, without a whole engine step.
        queue->advanceTime(0);
        const auto& batches = image->batches();
        ASSERT_EQ(batches.size(), c.quadsPerBatch.size());
        // The batches must also be the image's children, in the same order, as the children are
        // what gets drawn.
        EXPECT_EQ(image->numChildren(), static_cast<int>(batches.size()));
        const int columns = static_cast<int>(std::ceil(c.width / 64));
        for (std::size_t b = 0; b < batches.size(); ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(image->getChildAt(static_cast<int>(b)).get(), batches[b].get());
            EXPECT_EQ(batches[b]->numQuads(), c.quadsPerBatch[b]);
            // The batch's first tile is tile b * 8192 of the row-major order.
            const int first = static_cast<int>(b) * engine::QuadBatch::MAX_NUM_QUADS;
            // For 8192 x 4320 there are 128 columns, so batch 1 starts at tile 8192, which is
            // column 0 of row 64: x = 0, y = 4096. With 256 columns the same tile is in row 32, at
            // y = 2048.
            const platform::Rectangle r = batches[b]->getQuadBounds(0);
            EXPECT_DOUBLE_EQ(r.x, (first % columns) * 64.0);
            EXPECT_DOUBLE_EQ(r.y, (first / columns) * 64.0);
        }
        // The last tile ends at the area's corner.
        const engine::QuadBatch& last = *batches.back();
        // Cut tiles have to end exactly at the area's edge: at height 4097 the last row is a
        // single point high and ends at 4097, not at 4160.
        const platform::Rectangle end = last.getQuadBounds(last.numQuads() - 1);
        EXPECT_DOUBLE_EQ(end.right(), c.width);
        EXPECT_DOUBLE_EQ(end.bottom(), c.height);
    }
    // Needs two columns and one row of 64-point tiles. The surplus batches must leave both the
    // list and the children, or old tiles would still be drawn.
    image->setSize(100, 50);
    queue->advanceTime(0);
    EXPECT_EQ(image->batches().size(), 1u);
    EXPECT_EQ(image->numChildren(), 1);
    EXPECT_EQ(image->batch()->numQuads(), 2);
}

// A large area draws the tiles of every batch: moved up so that its 64th
// tile row (the first batch's last) and 65th (the second's first) lie in
// view, both show.
TEST_F(TiledImageTest, DrawsTheTilesOfEveryBatch) {
    auto image = std::make_shared<TiledImage>(texture(64, 64, 0xFF00FF00));
    image->setSize(8192, 4320);
    // At y = -4064 the 64th row, 4032 to 4096, covers stage rows -32 to 32, and the 65th covers 32
    // to 96. The pixel at y = 10 therefore comes from the first batch and the one at y = 50 from
    // the second.
    image->setY(-4096 + 32);
    harness.root()->addChild(image);
    harness.step();
    ASSERT_EQ(image->batches().size(), 2u);
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 10, 10, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(frame, 120, 50, 0xFF00FF00));
}

// More tiles than the image draws: a clear error, the earlier tiles stay,
// and a later sane size is validated again.
TEST_F(TiledImageTest, TooManyTilesGiveAClearErrorAndLoseNothing) {
    // With a 1x1 texture the number of tiles equals the area, so 20x10 gives 200 and a modest size
    // is enough to pass the limit.
    auto image = onStage(std::make_shared<TiledImage>(texture(1, 1)));
    image->setSize(20, 10);
    harness.step();
    ASSERT_EQ(image->batch()->numQuads(), 200);
    const auto queue = ValidationQueue::forEngine(&harness.engine());
    image->setSize(1000, 1000);  // a million tiles
    try {
        queue->advanceTime(0);
        FAIL() << "no error";
    } catch (const engine::RangeError& e) {
        EXPECT_STREQ(e.what(),
                     "Tiled image needs 1000000 tiles, more than the 262144 it draws (32 quad batches of 8192)");
    }
    // The count has to be checked before the batches are touched, as the 200 tiles from before
    // must survive the error.
    EXPECT_EQ(image->batches().size(), 1u);
    EXPECT_EQ(image->batch()->numQuads(), 200);
    // The failed image must not remain marked as already queued, or this change would never reach
    // a pass.
    image->setSize(30, 10);
    harness.step();
    EXPECT_EQ(image->batch()->numQuads(), 300);
}

// A tile size of zero allows no division of the area into columns and rows. The image gets no
// tiles, yet counts as validated instead of staying invalid for good.
TEST_F(TiledImageTest, ATextureWithoutSizeGivesNoTiles) {
    auto image = std::make_shared<TiledImage>(texture(0, 0));
    image->setSize(50, 50);
    onStage(image);
    EXPECT_EQ(image->batch()->numQuads(), 0);
    EXPECT_FALSE(image->isInvalid());
}

TEST_F(TiledImageTest, AFlattenBroadcastValidatesAtOnce) {
    auto sprite = std::make_shared<engine::Sprite>();
    auto image = std::make_shared<TiledImage>(texture(32, 32));
    sprite->addChild(image);
    harness.root()->addChild(sprite);
    image->setSize(64, 32);
    // The image is on the stage but no pass has run, so its tiles are still missing here.
    EXPECT_EQ(image->batch()->numQuads(), 0);
    // The event is sent to the parent and must reach the image below it, which then builds its 64
    // / 32 = 2 tiles without waiting for the queue.
    sprite->broadcastEventWith(engine::Event::FLATTEN);
    EXPECT_EQ(image->batch()->numQuads(), 2);
}

// Flattening captures current tiles: the pending change is validated first,
// whether the image itself or an ancestor is flattened.
TEST_F(TiledImageTest, FlatteningCapturesCurrentTiles) {
    auto image = onStage(std::make_shared<TiledImage>(texture(16, 16, 0xFF00FF00)));
    image->setSize(48, 16);
    // The size change to 48 / 16 = 3 tiles is still pending at this point; flattening without
    // validating first would capture the single old tile.
    image->flatten();
    EXPECT_EQ(image->batch()->numQuads(), 3);
    EXPECT_TRUE(image->isFlattened());

    auto sprite = std::make_shared<engine::Sprite>();
    auto inner = std::make_shared<TiledImage>(texture(16, 16, 0xFF0000FF));
    sprite->addChild(inner);
    sprite->setY(32);
    harness.root()->addChild(sprite);
    harness.step();
    // Changed after the step, so the change is pending when the parent is flattened in the next
    // line.
    inner->setSize(32, 16);
    sprite->flatten();
    const platform::BitmapData& frame = harness.renderFrame();
    // Each of the first two points lies in a tile that exists only after the late resize: x = 40
    // in the third green tile, x = 24 in the second blue one. The last lies beyond the blue area's
    // width of 32 and stays black.
    EXPECT_TRUE(pixelNear(frame, 40, 8, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(frame, 24, 40, 0xFF0000FF));
    EXPECT_TRUE(pixelNear(frame, 40, 40, 0xFF000000));
    ASSERT_NE(sprite->flattenedContents(), nullptr);
}

// A two-colour texture (left half red, right half blue) tiled over 48 x 16:
// the cut third tile shows only the red half instead of a squeezed copy.
TEST_F(TiledImageTest, DrawsCutTilesWithTheMatchingPartOfTheTexture) {
    platform::BitmapData bitmap(32, 16, true, 0xFFFF0000);
    bitmap.fillRect(16, 0, 16, 16, 0xFF0000FF);
    auto image = std::make_shared<TiledImage>(engine::Texture::fromBitmapData(bitmap, false));
    // Without smoothing, the red and blue halves do not blend at their border or at the tile
    // edges, so the sampled colours stay pure.
    image->setSmoothing("none");
    // 80 / 32 gives two whole tiles and a third cut to 16 points, which is half of the texture's
    // width and so its red half.
    image->setSize(80, 16);
    harness.root()->addChild(image);
    harness.step();
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 8, 8, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 24, 8, 0xFF0000FF));
    EXPECT_TRUE(pixelNear(frame, 40, 8, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 56, 8, 0xFF0000FF));
    // The cut tile covers 64 to 80. A whole texture squeezed into it would turn blue from 72 on,
    // so red at 78 is what proves the cut.
    EXPECT_TRUE(pixelNear(frame, 66, 8, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 78, 8, 0xFFFF0000));  // the cut tile ends red
    EXPECT_TRUE(pixelNear(frame, 82, 8, 0xFF000000));  // beyond the area
    EXPECT_TRUE(pixelNear(frame, 8, 20, 0xFF000000));
}

}  // namespace
}  // namespace widgets
