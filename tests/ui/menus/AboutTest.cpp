#include "ui/menus/about/About.h"

#include "engine/text/TextField.h"
#include "support/MenuHarness.h"
#include "ui/buttons/MenuTextButton.h"

#include <gtest/gtest.h>

namespace {

using test_support::MenuHarness;

TEST(About, TextBoxAndBack) {
    MenuHarness h(MenuHarness::Options{1024, 768});
    auto about = h.addAbout();
    EXPECT_EQ(about->parent(), nullptr);
    EXPECT_DOUBLE_EQ(about->y(), 768 * 1.3);
    const auto& box = about->textField();
    EXPECT_DOUBLE_EQ(box->width(), 768);
    EXPECT_DOUBLE_EQ(box->height(), 506);
    EXPECT_DOUBLE_EQ(box->pivotX(), 384);
    EXPECT_DOUBLE_EQ(box->x(), 512);
    EXPECT_DOUBLE_EQ(box->y(), 768 * 0.15);
    EXPECT_TRUE(box->autoScale());
    EXPECT_DOUBLE_EQ(box->fontSize(), 50);
    EXPECT_FALSE(box->touchable());
    const auto& back = about->backButton();
    EXPECT_DOUBLE_EQ(back->x(), 512);
    EXPECT_NEAR(back->y(), 768 - 1.1 * back->height(), 1e-9);
    // The whole text lies inside its box.
    const platform::Rectangle text = box->textBounds();
    EXPECT_GE(text.y, 0.0);
    EXPECT_LE(text.y + text.height, 506.0);
}

// Slides in from 0.1 H below the bottom edge in 1 s; BACK slides it out to
// 1.3 H in 0.5 s and leaves the list; a second quick BACK does nothing.
TEST(About, SlidesAndADoubleBack) {
    MenuHarness h;
    h.addScreens();
    auto about = h.about;
    about->show();
    EXPECT_EQ(about->parent(), &h.root());
    EXPECT_DOUBLE_EQ(about->y(), 192 * 1.1);
    h.engine().step(30);
    EXPECT_GT(about->y(), 0.0);
    h.engine().step(31);
    EXPECT_DOUBLE_EQ(about->y(), 0.0);

    h.stepMs(300);  // past the sound manager's repeat guard
    const int clicksBefore = h.clicks();
    h.tapOn(*about->backButton());
    EXPECT_FALSE(about->touchable());
    EXPECT_EQ(about->pendingTimers(), 1u);
    h.tapOn(*about->backButton());
    EXPECT_EQ(about->pendingTimers(), 1u);
    EXPECT_EQ(h.clicks(), clicksBefore + 1);
    h.stepMs(500);
    EXPECT_EQ(about->parent(), nullptr);
    EXPECT_DOUBLE_EQ(about->y(), 192 * 1.3);
}

}  // namespace
