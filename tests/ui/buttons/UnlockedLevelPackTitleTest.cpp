#include "ui/buttons/UnlockedLevelPackTitle.h"

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/text/TextField.h"
#include "support/MenuHarness.h"

#include <gtest/gtest.h>

namespace {

using test_support::MenuHarness;
using ui::UnlockedLevelPackTitle;

// Slides in from above the top edge (0 .. 0.5 s), rests, slides out from
// 2.5 s and is gone by 3.0 s.
TEST(UnlockedLevelPackTitle, TimelineThenDestroyed) {
    MenuHarness h;
    auto banner = UnlockedLevelPackTitle::create("LEVELPACK_2");
    EXPECT_EQ(banner->text(), "LEVEL PACK: THE BIG BANG");
    EXPECT_FALSE(banner->touchable());
    h.root().addChild(banner);
    const double height = banner->height();
    EXPECT_DOUBLE_EQ(banner->x(), 128.0);
    // Placed just above the top edge before the width limit shrank it a little.
    EXPECT_NEAR(banner->y(), -height, 0.05 * height);
    h.engine().step(30);  // 0.5 s
    EXPECT_NEAR(banner->y(), 1.5 * height, 1e-9);
    h.engine().step(119);  // 2.483 s: still resting
    EXPECT_NEAR(banner->y(), 1.5 * height, 1e-9);
    h.engine().step(1);  // 2.5 s: the slide out begins
    EXPECT_LT(banner->y(), 1.5 * height);
    h.engine().step(28);  // 2.967 s
    EXPECT_NEAR(banner->y(), -1.5 * height, 0.01 * height);
    ASSERT_NE(banner->parent(), nullptr);
    h.engine().step(2);  // 3.0 s
    EXPECT_EQ(banner->parent(), nullptr);
    EXPECT_FALSE(h.engine().engine().juggler().containsTweens(banner.get()));
}

// The limit is the stage width, whatever overhangs the stage.
TEST(UnlockedLevelPackTitle, WidthLimitIsTheStageWidth) {
    struct Case {
        const char* id;
        bool shrunk;
    };
    for (const Case& c : {Case{"LEVELPACK_4", true}, Case{"LEVELPACK_10", false}}) {
        SCOPED_TRACE(c.id);
        MenuHarness h;
        h.root().addChild(std::make_shared<engine::Quad>(1500, 50, 0x202020));  // overhangs the 256-wide stage
        auto banner = UnlockedLevelPackTitle::create(c.id);
        const double before = banner->width();
        h.root().addChild(banner);
        if (c.shrunk) {
            EXPECT_GT(before, 0.6 * 256);
            EXPECT_NEAR(banner->width(), 0.7 * 256, 1e-6);
        } else {
            EXPECT_LE(before, 0.6 * 256);
            EXPECT_DOUBLE_EQ(banner->width(), before);
        }
        EXPECT_DOUBLE_EQ(banner->scaleX(), banner->scaleY());
    }
}

// Destroyed before its 2.5 s delay: the delay never fires on it.
TEST(UnlockedLevelPackTitle, DestroyedEarlyCancelsItsDelay) {
    MenuHarness h;
    auto banner = UnlockedLevelPackTitle::create("LEVELPACK_1");
    h.root().addChild(banner);
    h.engine().step(20);
    std::weak_ptr<UnlockedLevelPackTitle> weak = banner;
    banner->destroy();
    banner.reset();
    h.engine().step(200);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
