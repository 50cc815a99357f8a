// The filter base: bounds and pass textures, pass order, modes, caching,
// errors and context loss, drawn on the headless GPU.

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/errors/IllegalOperationError.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/Capabilities.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/GpuError.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

using platform::Rectangle;
using test_support::EngineHarness;
using test_support::pixelNear;

using test_support::quadAt;

// Swaps red and green: a red object comes out green.
std::shared_ptr<ColorMatrixFilter> redToGreen() {
    return std::make_shared<ColorMatrixFilter>(
        std::vector<double>{0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
}

// redToGreen with room around the object for a shifted output (the output
// is clipped to the object's bounds grown by the margins).
class MarginedColorMatrix : public ColorMatrixFilter {
public:
    explicit MarginedColorMatrix(const std::vector<double>& matrix, double margin) : ColorMatrixFilter(matrix) {
        setMarginX(margin);
        setMarginY(margin);
    }
};

// A filter of any number of copy passes that records what each pass read.
class CopyFilter : public FragmentFilter {
public:
    explicit CopyFilter(int numPasses = 1, double resolution = 1.0)
        : FragmentFilter(SubclassTag{}, numPasses, resolution) {
        createPrograms();
    }
    void setMargins(double x, double y) {
        setMarginX(x);
        setMarginY(y);
    }

    std::vector<Texture*> inputs;
    int programsMade = 0;

protected:
    void createPrograms() override {
        mProgram = assembleShader();
        ++programsMade;
    }
    void activate(int, platform::Context3D& context, Texture& texture) override {
        inputs.push_back(&texture);
        context.setProgram(mProgram.get());
    }

private:
    std::unique_ptr<platform::Program3D> mProgram;
};

// A bare subclass that supplies nothing.
class BareFilter : public FragmentFilter {
public:
    BareFilter() : FragmentFilter(SubclassTag{}, 1, 1.0) {}
    using FragmentFilter::activate;
    using FragmentFilter::createPrograms;
};

class FilterRender : public ::testing::Test {
protected:
    static EngineHarness::Options wide() {
        EngineHarness::Options options;
        options.width = 256;
        options.height = 128;
        return options;
    }
    EngineHarness harness{wide()};
    Sprite& root() { return *harness.root(); }
};

TEST_F(FilterRender, PassTexturesCoverTheBoundsAtTheNextPowerOfTwo) {
    struct Case {
        const char* name;
        double width, height;  // object size, points
        double resolution;
        double margin;
        int pixelsX, pixelsY;  // pass texture, pixels
    };
    const Case cases[] = {
        {"100 x 40", 100, 40, 1.0, 0, 128, 64},
        {"100 x 40 at half resolution", 100, 40, 0.5, 0, 64, 64},
        {"64.5 wide", 64.5, 10, 1.0, 0, 64, 64},
        {"grown by margins", 60, 10, 1.0, 4, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root().removeChildren();
        auto quad = quadAt(10, 10, c.width, c.height, 0xFF0000);
        auto filter = std::make_shared<CopyFilter>(1, c.resolution);
        filter->setMargins(c.margin, c.margin);
        quad->setFilter(filter);
        root().addChild(quad);
        (void)harness.renderFrame();
        ASSERT_EQ(filter->numPassTextures(), 1);
        const ConcreteTexture* texture = filter->passTexture(0)->root();
        EXPECT_EQ(texture->nativeWidth(), c.pixelsX);
        EXPECT_EQ(texture->nativeHeight(), c.pixelsY);
        EXPECT_DOUBLE_EQ(filter->passTexture(0)->width(), c.pixelsX / c.resolution);
        filter->dispose();
    }
}

TEST_F(FilterRender, PassesAlternateBetweenTwoTextures) {
    struct Case {
        int passes;
        int textures;
        std::vector<int> order;  // texture index read by each pass
    };
    const Case cases[] = {{1, 1, {0}}, {2, 2, {0, 1}}, {3, 2, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        root().removeChildren();
        auto quad = quadAt(0, 0, 16, 16, 0x00FF00);
        auto filter = std::make_shared<CopyFilter>(c.passes);
        quad->setFilter(filter);
        root().addChild(quad);
        const platform::BitmapData& frame = harness.renderFrame();
        ASSERT_EQ(filter->numPassTextures(), c.textures);
        ASSERT_EQ(filter->inputs.size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(filter->inputs[i], filter->passTexture(c.order[i]).get()) << "pass " << i;
        // Copies of copies still show the object, and each pass is a draw call.
        EXPECT_TRUE(pixelNear(frame, 8, 8, 0xFF00FF00));
        EXPECT_EQ(harness.engine().renderSupport().drawCount(), 1 + c.passes);
        filter->dispose();
    }
}

TEST_F(FilterRender, ModesPutTheObjectBelowAboveOrNowhere) {
    // Red object at x 8..24; green output shifted right by 8, at x 16..32.
    struct Case {
        const char* mode;
        std::uint32_t left;     // x 12: object only
        std::uint32_t overlap;  // x 20: both
        std::uint32_t right;    // x 28: output only
    };
    const Case cases[] = {
        {FragmentFilterMode::REPLACE, 0xFF000000, 0xFF00FF00, 0xFF00FF00},
        {"anything", 0xFF000000, 0xFF00FF00, 0xFF00FF00},
        {FragmentFilterMode::ABOVE, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
        {FragmentFilterMode::BELOW, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        root().removeChildren();
        auto quad = quadAt(8, 8, 16, 16, 0xFF0000);
        auto filter = std::make_shared<MarginedColorMatrix>(redToGreen()->matrix(), 8.0);
        filter->setMode(c.mode);
        filter->setOffsetX(8);
        quad->setFilter(filter);
        root().addChild(quad);
        const platform::BitmapData& frame = harness.renderFrame();
        EXPECT_TRUE(pixelNear(frame, 12, 16, c.left));
        EXPECT_TRUE(pixelNear(frame, 20, 16, c.overlap));
        EXPECT_TRUE(pixelNear(frame, 28, 16, c.right));
        filter->dispose();
    }
}

// Kept as designed: the output of an object in "auto" is drawn in "normal",
// not in the mode of its parent; an object's own mode does apply.
TEST_F(FilterRender, OutputOfAnAutoObjectIsDrawnInNormalNotInTheParentsMode) {
    struct Case {
        const char* objectMode;
        std::uint32_t expected;
    };
    const Case cases[] = {{BlendMode::AUTO, 0xFF0000FF}, {BlendMode::ADD, 0xFFFF00FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectMode);
        root().removeChildren();
        root().addChild(quadAt(0, 0, 64, 64, 0xFF0000));
        auto parent = std::make_shared<Sprite>();
        parent->setBlendMode(BlendMode::ADD);
        auto quad = quadAt(16, 16, 16, 16, 0x0000FF);
        quad->setBlendMode(c.objectMode);
        auto filter = std::make_shared<ColorMatrixFilter>();
        quad->setFilter(filter);
        parent->addChild(quad);
        root().addChild(parent);
        EXPECT_TRUE(pixelNear(harness.renderFrame(), 24, 24, c.expected));
        filter->dispose();
    }
}

TEST_F(FilterRender, FilterOnTheRootCoversExactlyTheStageWithoutMargins) {
    auto filter = std::make_shared<CopyFilter>();
    filter->setMargins(10, 10);
    root().addChild(quadAt(0, 0, 8, 8, 0xFFFFFF));
    root().setFilter(filter);
    // The root is the stage's child: drawn through the filter by the stage.
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 4, 4, 0xFFFFFFFF));
    ASSERT_EQ(filter->numPassTextures(), 1);
    EXPECT_EQ(filter->passTexture(0)->root()->nativeWidth(), 256);
    EXPECT_EQ(filter->passTexture(0)->root()->nativeHeight(), 128);
    root().setFilter(nullptr);
    filter->dispose();
}

TEST_F(FilterRender, LiveRenderCoversTheOnScreenPartAndTheCacheAllOfIt) {
    auto quad = quadAt(-100, 0, 150, 20, 0xFF0000);  // 100 points off-screen to the left
    auto filter = std::make_shared<CopyFilter>();
    quad->setFilter(filter);
    root().addChild(quad);
    (void)harness.renderFrame();
    EXPECT_EQ(filter->passTexture(0)->root()->nativeWidth(), 64);  // the 50 visible points

    filter->cache();
    const platform::BitmapData& frame = harness.renderFrame();
    ASSERT_NE(filter->cachedOutput(), nullptr);
    EXPECT_EQ(filter->cachedOutput()->texture()->root()->nativeWidth(), 256);  // all 150 points
    EXPECT_EQ(filter->numPassTextures(), 0);  // only the cache texture is kept
    EXPECT_TRUE(pixelNear(frame, 10, 10, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 52, 10, 0xFF000000));
    filter->dispose();
}

TEST_F(FilterRender, CacheFollowsTheObjectAndIgnoresNewParametersUntilCleared) {
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    auto filter = redToGreen();
    quad->setFilter(filter);
    root().addChild(quad);
    EXPECT_FALSE(filter->isCached());
    filter->cache();
    EXPECT_TRUE(filter->isCached());
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFF00FF00));
    EXPECT_EQ(harness.engine().renderSupport().drawCount(), 1);  // the cached quad only

    filter->reset();  // identity: would show red
    quad->setX(32);
    const platform::BitmapData& moved = harness.renderFrame();
    EXPECT_TRUE(pixelNear(moved, 40, 8, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(moved, 8, 8, 0xFF000000));

    filter->clearCache();
    EXPECT_FALSE(filter->isCached());
    EXPECT_EQ(filter->cachedOutput(), nullptr);
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 40, 8, 0xFFFF0000));
    filter->dispose();
}

// A still object is not drawn into pass texture 0 again: the kept drawing
// feeds the pass (new filter parameters still apply), and any change to the
// object, its place or the alpha above it draws it anew. Steps in order.
TEST_F(FilterRender, StillObjectKeepsItsPassTextureUntilItChanges) {
    auto sprite = std::make_shared<Sprite>();
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    sprite->addChild(quad);
    auto filter = redToGreen();
    sprite->setFilter(filter);
    root().addChild(sprite);
    platform::Context3D& context = *harness.engine().context();
    std::uint64_t drawsOfAFullFrame = 0;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool redrawn;
        std::uint32_t pixel;  // at (8, 8)
    };
    const Step steps[] = {
        {"first frame", [] {}, true, 0xFF00FF00},
        {"nothing", [] {}, false, 0xFF00FF00},
        {"filter parameters", [&] { filter->reset(); }, false, 0xFFFF0000},
        {"colour", [&] { quad->setColor(0x0000FF); }, true, 0xFF0000FF},
        {"nothing again", [] {}, false, 0xFF0000FF},
        {"place", [&] { sprite->setX(2); }, true, 0xFF0000FF},
        {"alpha above", [&] { root().setAlpha(0.5); }, true, 0xFF000080},
        {"alpha back", [&] { root().setAlpha(1.0); }, true, 0xFF0000FF},
        {"a child more", [&] { sprite->addChild(quadAt(0, 0, 16, 16, 0x00FF00)); }, true, 0xFF00FF00},
        {"still", [] {}, false, 0xFF00FF00},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::uint64_t before = context.statistics().drawCalls;
        const platform::BitmapData& frame = harness.renderFrame();
        const std::uint64_t draws = context.statistics().drawCalls - before;
        if (drawsOfAFullFrame == 0) drawsOfAFullFrame = draws;
        EXPECT_EQ(draws, step.redrawn ? drawsOfAFullFrame : drawsOfAFullFrame - 1);
        EXPECT_TRUE(pixelNear(frame, 8, 8, step.pixel));
    }
    filter->dispose();
}

// Passes after the first write pass texture 0 again: a filter of two passes
// draws its object every frame.
TEST_F(FilterRender, FilterOfTwoPassesDrawsItsObjectEveryFrame) {
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    auto filter = std::make_shared<CopyFilter>(2);
    quad->setFilter(filter);
    root().addChild(quad);
    platform::Context3D& context = *harness.engine().context();
    std::uint64_t draws[2] = {};
    for (std::uint64_t& d : draws) {
        const std::uint64_t before = context.statistics().drawCalls;
        EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFFFF0000));
        d = context.statistics().drawCalls - before;
    }
    EXPECT_EQ(draws[1], draws[0]);
    filter->dispose();
}

TEST_F(FilterRender, CachedOutputIsDrawnAtTheCurrentParentAlpha) {
    auto parent = std::make_shared<Sprite>();
    auto quad = quadAt(0, 0, 16, 16, 0xFFFFFF);
    auto filter = std::make_shared<ColorMatrixFilter>();
    quad->setFilter(filter);
    parent->addChild(quad);
    root().addChild(parent);
    filter->cache();
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFFFFFFFF));
    parent->setAlpha(0.5);
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFF808080, 2));
    filter->dispose();
}

TEST_F(FilterRender, EmptyBoundsDrawNothingAndDropThePassTextures) {
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    auto filter = std::make_shared<CopyFilter>();
    quad->setFilter(filter);
    root().addChild(quad);
    (void)harness.renderFrame();
    EXPECT_EQ(filter->numPassTextures(), 1);
    quad->setX(-40);  // wholly off-screen
    (void)harness.renderFrame();
    EXPECT_EQ(filter->numPassTextures(), 0);
    EXPECT_TRUE(filter->inputs.size() == 1u);
    filter->dispose();
}

// An area that would need a texture side beyond the GPU's largest (2048
// pixels here) is filtered at a lower resolution that fits and scaled up:
// live on a stage larger than that side (the stage maps into the 256 x 128
// window), and cached (the whole object, not only its part on the stage).
TEST_F(FilterRender, AreaBeyondTheLargestTextureSideIsFilteredAtALowerResolution) {
    const int largest = harness.engine().context()->maxTextureSize();
    struct Case {
        const char* name;
        int stageWidth, stageHeight;
        double width, height;  // the object, points
        bool cached;
    };
    const Case cases[] = {
        {"live, one point wider than the largest side", 2049, 128, 2049, 128, false},
        {"live, a stage 4200 x 4200", 4200, 4200, 4200, 4200, false},
        {"cached, an object 3000 wide", 256, 128, 3000, 128, true},
        {"cached, an object 5000 tall", 256, 128, 256, 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::LogCapture log;
        root().removeChildren();
        harness.stage().setStageWidth(c.stageWidth);
        harness.stage().setStageHeight(c.stageHeight);
        auto quad = quadAt(0, 0, c.width, c.height, 0xFF0000);
        auto filter = redToGreen();
        if (c.cached) filter->cache();
        quad->setFilter(filter);
        root().addChild(quad);
        for (int frame = 0; frame < 2; ++frame) {
            const platform::BitmapData& image = harness.renderFrame();
            EXPECT_TRUE(pixelNear(image, 8, 8, 0xFF00FF00)) << "frame " << frame;
            EXPECT_TRUE(pixelNear(image, 248, 120, 0xFF00FF00)) << "frame " << frame;
        }
        const Texture* texture =
            c.cached ? filter->cachedOutput()->texture() : filter->passTexture(0).get();
        ASSERT_NE(texture, nullptr);
        EXPECT_LE(texture->root()->nativeWidth(), largest);
        EXPECT_LE(texture->root()->nativeHeight(), largest);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        filter->dispose();
    }
    harness.stage().setStageWidth(256);
    harness.stage().setStageHeight(128);
}

// Fails one of the pass textures it is asked for (the failAt-th, counted
// from 1), then makes them as the base does. The colour matrix swaps red and
// green on each pass: an odd number of passes turns red into green.
class FailingSwapFilter : public ColorMatrixFilter {
public:
    FailingSwapFilter(int passes, int failAt)
        : ColorMatrixFilter(std::vector<double>{0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}),
          mFailAt(failAt) {
        setNumPasses(passes);
    }
    std::vector<std::shared_ptr<Texture>> made;  // every texture it handed out

protected:
    std::shared_ptr<Texture> createPassTexture(double width, double height, double scale) override {
        if (++mCalls == mFailAt) throw platform::GpuError("createTexture: out of memory (test)");
        made.push_back(ColorMatrixFilter::createPassTexture(width, height, scale));
        return made.back();
    }

private:
    int mFailAt;
    int mCalls = 0;
};

// A pass texture that cannot be made leaves the filter with no texture (none
// of them null, the ones made before released), the object drawn unfiltered
// instead of the output, one line on the log, and no error out of the
// render; the next frame makes the textures and draws the filter's output.
// A cache that cannot be made stays asked for, and the frame draws live.
TEST_F(FilterRender, PassTextureThatCannotBeMadeLeavesNoNullAndTheNextFrameDraws) {
    struct Case {
        const char* name;
        int passes, failAt;
        bool cached;
        std::uint32_t firstColor;  // at the object's centre in the frame of the failure
        int firstTextures;         // held after that frame
        int textures;              // held after the next
    };
    const Case cases[] = {
        {"one pass, its texture fails", 1, 1, false, 0xFFFF0000, 0, 1},
        {"three passes, the second texture fails", 3, 2, false, 0xFFFF0000, 0, 2},
        {"a cache asked for, its pass texture fails", 1, 1, true, 0xFF00FF00, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::LogCapture log;
        root().removeChildren();
        auto quad = quadAt(8, 8, 32, 32, 0xFF0000);
        auto filter = std::make_shared<FailingSwapFilter>(c.passes, c.failAt);
        if (c.cached) filter->cache();
        quad->setFilter(filter);
        root().addChild(quad);

        EXPECT_TRUE(pixelNear(harness.renderFrame(), 24, 24, c.firstColor));
        ASSERT_EQ(filter->numPassTextures(), c.firstTextures);
        for (int i = 0; i < c.firstTextures; ++i) EXPECT_NE(filter->passTexture(i), nullptr);
        if (c.firstTextures == 0) {
            for (const std::shared_ptr<Texture>& texture : filter->made) EXPECT_EQ(texture->base(), nullptr);
        }
        EXPECT_EQ(filter->cachedOutput(), nullptr);
        EXPECT_EQ(filter->isCached(), c.cached);  // still asked for
        EXPECT_EQ(log.count("could not be made"), 1u);

        EXPECT_TRUE(pixelNear(harness.renderFrame(), 24, 24, 0xFF00FF00));
        ASSERT_EQ(filter->numPassTextures(), c.textures);
        for (int i = 0; i < c.textures; ++i) EXPECT_NE(filter->passTexture(i), nullptr);
        EXPECT_EQ(filter->cachedOutput() != nullptr, c.cached);
        EXPECT_TRUE(pixelNear(harness.renderFrame(), 24, 24, 0xFF00FF00));
        EXPECT_EQ(log.count("could not be made"), 1u);
        filter->dispose();
    }
}

// compile() cannot hand back a batch without its texture: a clear error, and
// the filter holds no texture.
TEST_F(FilterRender, CompileWithoutItsTexturesIsAClearError) {
    test_support::LogCapture log;
    auto quad = quadAt(8, 8, 32, 32, 0xFF0000);
    auto filter = std::make_shared<FailingSwapFilter>(1, 1);
    quad->setFilter(filter);
    root().addChild(quad);
    try {
        (void)filter->compile(*quad);
        ADD_FAILURE() << "compiled";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "The filter's textures could not be made.");
    }
    EXPECT_EQ(filter->numPassTextures(), 0);
    std::shared_ptr<QuadBatch> batch = filter->compile(*quad);  // the next attempt succeeds
    ASSERT_NE(batch, nullptr);
    EXPECT_NE(batch->texture(), nullptr);
    batch->texture()->dispose();
    batch->dispose();
    filter->dispose();
}

TEST_F(FilterRender, FilteredObjectInsideAFilteredContainerRaisesTheStackingError) {
    auto container = std::make_shared<Sprite>();
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    auto inner = std::make_shared<CopyFilter>();
    auto outer = std::make_shared<CopyFilter>();
    quad->setFilter(inner);
    container->setFilter(outer);
    container->addChild(quad);
    root().addChild(container);
    try {
        harness.engine().render();
        FAIL() << "no error";
    } catch (const IllegalOperationError& error) {
        EXPECT_STREQ(error.what(),
                     "It's currently not possible to stack filters! "
                     "This limitation will be removed in a future Stage3D version.");
    }
    container->setFilter(nullptr);
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 8, 8, 0xFFFF0000));  // the next frame draws normally
    inner->dispose();
    outer->dispose();
}

// The stacking error leaves no pushed matrix behind, so the caller's pops
// still match its pushes.
TEST_F(FilterRender, StackingErrorLeavesTheMatrixStackBalanced) {
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    root().addChild(quad);
    auto filter = std::make_shared<CopyFilter>();
    RenderSupport support;
    support.setRenderTarget(Texture::empty(64, 64, true, false, true));
    EXPECT_THROW(filter->render(*quad, support, 1.0), IllegalOperationError);
    EXPECT_EQ(support.matrixStackSize(), 0);
    support.setRenderTarget(nullptr);
    support.dispose();
    filter->dispose();
}

TEST_F(FilterRender, ObjectOffTheStageIsRefused) {
    auto quad = quadAt(0, 0, 16, 16, 0xFF0000);
    auto filter = std::make_shared<CopyFilter>();
    RenderSupport support;
    const std::function<void()> calls[] = {[&] { filter->render(*quad, support, 1.0); },
                                           [&] { (void)filter->compile(*quad); }};
    for (const auto& call : calls) {
        try {
            call();
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Filtered object must be on the stage.");
        }
    }
    EXPECT_EQ(filter->numPassTextures(), 0);
    support.dispose();
    filter->dispose();
}

TEST_F(FilterRender, FlattenedSpriteDrawsItsFiltersOutputAsCompiled) {
    auto sprite = std::make_shared<Sprite>();
    auto quad = quadAt(8, 8, 16, 16, 0xFF0000);
    auto filter = std::make_shared<MarginedColorMatrix>(redToGreen()->matrix(), 8.0);
    filter->setMode(FragmentFilterMode::BELOW);
    filter->setOffsetX(8);
    quad->setFilter(filter);
    sprite->addChild(quad);
    root().addChild(sprite);
    const platform::BitmapData live = harness.renderFrame();
    sprite->flatten();
    const platform::BitmapData& flat = harness.renderFrame();
    EXPECT_TRUE(test_support::imageNear(flat, [&](int x, int y) { return live.getPixel32(x, y); }, 1,
                                        "flattened_filter"));
    EXPECT_TRUE(pixelNear(flat, 12, 16, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(flat, 28, 16, 0xFF00FF00));
    filter->reset();  // not shown until flattened again
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 28, 16, 0xFF00FF00));
    filter->dispose();
}

TEST(FragmentFilterContextLoss, TheNextRenderMakesNewBuffersAndTexturesAndDrawsNormally) {
    // The engine passes new contexts on only when told so before it is made.
    struct LostContextHandling {
        LostContextHandling() { Engine::setHandleLostContext(true); }
        ~LostContextHandling() { Engine::setHandleLostContext(false); }
    } handling;
    EngineHarness harness;
    auto quad = quadAt(8, 8, 16, 16, 0xFF0000);
    auto filter = std::make_shared<CopyFilter>(2);
    quad->setFilter(filter);
    harness.root()->addChild(quad);
    EXPECT_TRUE(pixelNear(harness.renderFrame(), 16, 16, 0xFFFF0000));
    EXPECT_EQ(filter->programsMade, 1);

    harness.engine().stage3D().simulateContextLoss();
    harness.step();  // the new context is announced
    EXPECT_EQ(filter->programsMade, 2);

    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(pixelNear(frame, 16, 16, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(frame, 4, 4, 0xFF000000));
    EXPECT_EQ(filter->numPassTextures(), 2);
    filter->dispose();
}

TEST(FragmentFilter, ConstructionChecksAndErrors) {
    EngineHarness harness;
    try {
        CopyFilter filter(0);
        FAIL() << "constructed";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "At least one pass is required.");
    }

    CopyFilter filter;
    for (double bad : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(bad);
        try {
            filter.setResolution(bad);
            FAIL() << "accepted";
        } catch (const ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Resolution must be > 0");
        }
        EXPECT_EQ(filter.resolution(), 1.0);
    }
    EXPECT_EQ(filter.mode(), FragmentFilterMode::REPLACE);

    BareFilter bare;
    auto texture = Texture::empty(64, 64, true, false, true);
    const std::function<void()> calls[] = {[&] { bare.createPrograms(); },
                                           [&] { bare.activate(0, *harness.engine().context(), *texture); }};
    for (const auto& call : calls) {
        try {
            call();
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "Method has to be implemented in subclass!");
        }
    }
    filter.dispose();
    filter.dispose();  // twice is safe
}

TEST(FragmentFilter, DirectConstructionIsRefusedOnlyUnderADebugger) {
    struct DebuggerOverride {
        ~DebuggerOverride() { platform::Capabilities::setIsDebugger(std::nullopt); }
    } restore;
    platform::Capabilities::setIsDebugger(true);
    EXPECT_THROW(FragmentFilter{}, AbstractClassError);
    EXPECT_NO_THROW(BareFilter{});
    platform::Capabilities::setIsDebugger(false);
    EXPECT_NO_THROW(FragmentFilter{});
}

TEST(FragmentFilterMode, NamesAndNoInstances) {
    EXPECT_STREQ(FragmentFilterMode::BELOW, "below");
    EXPECT_STREQ(FragmentFilterMode::REPLACE, "replace");
    EXPECT_STREQ(FragmentFilterMode::ABOVE, "above");
    EXPECT_THROW(FragmentFilterMode{}, AbstractClassError);
}

}  // namespace
}  // namespace engine
