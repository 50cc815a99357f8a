// The statistics overlay: its figures, its places on the stage and what it draws.

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/core/StatsDisplay.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

using test_support::EngineHarness;

// Passing false for waitForContext yields a harness whose engine has no context yet, which the
// test of an early showStatsAt relies on.
EngineHarness::Options stageOf(int width, int height, bool waitForContext = true) {
    EngineHarness::Options options;
    options.width = width;
    options.height = height;
    options.waitForContext = waitForContext;
    return options;
}

// Returns the frame rate line. Without a line break, find gives npos and substr then returns the
// whole text.
std::string firstLine(const StatsDisplay& stats) {
    return stats.text().substr(0, stats.text().find('\n'));
}

TEST(StatsDisplay, StartsWithoutAFrameRateAndTheLastDrawCount) {
    EngineHarness harness;
    harness.engine().showStatsAt();
    const std::shared_ptr<StatsDisplay>& stats = harness.engine().statsDisplay();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(firstLine(*stats), "FPS: 0.0");
    EXPECT_NE(stats->text().find("\nMEM: "), std::string::npos);
    EXPECT_TRUE(stats->text().ends_with("\nDRW: 0")) << stats->text();
    EXPECT_FALSE(stats->touchable());
    EXPECT_EQ(stats->blendMode(), "none");
}

// Steps the stage by fixed times and checks that the text stays unchanged until the summed time
// exceeds half a second, then shows frames divided by time.
TEST(StatsDisplay, RefreshesAfterMoreThanHalfASecond) {
    struct Case {
        double frameTime;  // seconds
        int frames;        // the frame that refreshes the text
        const char* fps;
    };
    // Five steps of 0.1 s make exactly 0.5 s, which is not enough; the sixth gives 6 / 0.6 = 10.0.
    // At 1/125 s, 62 steps reach 0.496 s and 63 reach 0.504 s. At 59.94 frames per second, 30
    // steps take just over 0.5 s. The rate 125 is written without a decimal, the lower ones with
    // one.
    const Case cases[] = {{0.1, 6, "FPS: 10.0"}, {1.0 / 125, 63, "FPS: 125"}, {1.0 / 59.94, 30, "FPS: 59.9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        EngineHarness harness(stageOf(64, 64));
        harness.engine().showStatsAt();
        StatsDisplay& stats = *harness.engine().statsDisplay();
        stats.setDrawCount(7);
        // Stops one step short of the refresh, so the next check proves that the text did not
        // change early.
        for (int i = 1; i < c.frames; ++i) harness.stage().advanceTime(c.frameTime);
        EXPECT_EQ(firstLine(stats), "FPS: 0.0");
        harness.stage().advanceTime(c.frameTime);
        EXPECT_EQ(firstLine(stats), c.fps);
        // The overlay's own two draws are not counted.
        EXPECT_TRUE(stats.text().ends_with("\nDRW: 5")) << stats.text();
    }
}

TEST(StatsDisplay, TheEngineWritesTheDrawCountOfEveryFrame) {
    EngineHarness harness;
    harness.root()->addChild(std::make_shared<Quad>(10, 10, 0xff0000));
    harness.engine().showStatsAt();
    (void)harness.renderFrame();
    // drawCount() holds the full count, the overlay's own draws included; only the text leaves
    // those out.
    EXPECT_EQ(harness.engine().statsDisplay()->drawCount(), harness.engine().renderSupport().drawCount());
    EXPECT_GE(harness.engine().statsDisplay()->drawCount(), 2);
}

TEST(StatsDisplay, ShowStatsAtPlacesTheBox) {
    struct Case {
        int stageWidth, stageHeight;
        const char* hAlign;
        const char* vAlign;
        double scale;
        double x, y;
    };
    // The far edges give 320 - 100 = 220 and 480 - 50 = 430 at scale 2. Centring drops the
    // fraction: (321 - 50) / 2 = 135.5 becomes 135, and (480 - 25) / 2 = 227.5 becomes 227. The
    // last row shows that unknown alignment names are treated as centre.
    const Case cases[] = {
        {320, 480, "right", "bottom", 2, 220, 430},
        {321, 481, "center", "center", 1, 135, 228},
        {320, 480, "left", "top", 1, 0, 0},
        {320, 480, "middle", "nowhere", 1, 135, 227},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hAlign) + " " + c.vAlign);
        EngineHarness harness(stageOf(c.stageWidth, c.stageHeight));
        harness.engine().showStatsAt(c.hAlign, c.vAlign, c.scale);
        const StatsDisplay& stats = *harness.engine().statsDisplay();
        EXPECT_DOUBLE_EQ(stats.width(), 50 * c.scale);
        EXPECT_DOUBLE_EQ(stats.height(), 25 * c.scale);
        EXPECT_DOUBLE_EQ(stats.x(), c.x);
        EXPECT_DOUBLE_EQ(stats.y(), c.y);
    }
}

TEST(StatsDisplay, ShownBeforeTheContextWaitsForTheRoot) {
    EngineHarness harness(stageOf(320, 480, false));
    ASSERT_EQ(harness.engine().context(), nullptr);
    // There is no root to show the overlay with yet, so the request has to be remembered with its
    // alignment and scale until the step below brings the context.
    harness.engine().showStatsAt("right", "bottom", 1);
    EXPECT_EQ(harness.engine().statsDisplay(), nullptr);
    harness.step();
    ASSERT_NE(harness.engine().statsDisplay(), nullptr);
    EXPECT_TRUE(harness.engine().showStats());
    // The remembered place is applied: 320 - 50 = 270 and 480 - 25 = 455.
    EXPECT_DOUBLE_EQ(harness.engine().statsDisplay()->x(), 270);
    EXPECT_DOUBLE_EQ(harness.engine().statsDisplay()->y(), 455);
    // The wait is over, so its listener must be gone; otherwise a later event would place the
    // overlay again.
    EXPECT_FALSE(harness.engine().hasEventListener("rootCreated"));
}

TEST(StatsDisplay, HidingKeepsTheOverlayForLater) {
    EngineHarness harness;
    EXPECT_FALSE(harness.engine().showStats());
    harness.engine().setShowStats(true);
    // A copy of the pointer, not a reference, keeps the first overlay alive for the identity check
    // after it has been hidden.
    const std::shared_ptr<StatsDisplay> stats = harness.engine().statsDisplay();
    ASSERT_NE(stats, nullptr);
    harness.engine().setShowStats(false);
    EXPECT_FALSE(harness.engine().showStats());
    EXPECT_EQ(stats->parent(), nullptr);
    harness.root()->addChild(std::make_shared<Quad>(5, 5));
    harness.engine().setShowStats(true);
    EXPECT_EQ(harness.engine().statsDisplay(), stats);
    // Shown again, the overlay must be the last child of the stage, so that it is drawn above
    // everything else.
    EXPECT_EQ(harness.stage().getChildIndex(stats.get()), harness.stage().numChildren() - 1);
}

// The box is opaque black with white figures, and the figures change once the
// frame rate has been measured.
TEST(StatsDisplay, ShowsChangingFigures) {
    EngineHarness harness(stageOf(64, 32));
    harness.engine().showStatsAt();
    // Taken before any rate is measured; it is the reference for counting changed pixels.
    const platform::BitmapData first = harness.renderFrame();
    const std::string firstText = harness.engine().statsDisplay()->text();
    harness.step(40);  // more than half a second at 60 frames per second
    const platform::BitmapData later = harness.renderFrame();
    EXPECT_NE(harness.engine().statsDisplay()->text(), firstText);
    EXPECT_EQ(firstLine(*harness.engine().statsDisplay()), "FPS: 60.0");

    int white = 0;
    int changed = 0;
    // At scale 1 in the default place the box covers the 50 by 25 pixels at the top left.
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 50; ++x) {
            // Drawn without blending, the glyph sheet's transparent pixels
            // replace the box's alpha too; only the colour counts on screen.
            const std::uint32_t p = later.getPixel32(x, y) & 0xFFFFFF;
            // Any other colour would mean smoothed glyphs or scene content showing through the
            // box.
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << test_support::colorText(p) << " at " << x << "," << y;
            if (p == 0xFFFFFF) ++white;
            if (p != (first.getPixel32(x, y) & 0xFFFFFF)) ++changed;
        }
    }
    // A lower bound only: it proves that glyphs are drawn without fixing their shapes.
    EXPECT_GT(white, 40);
    EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace engine
