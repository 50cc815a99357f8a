#include "ui/menus/levelpacks/LevelPacksList.h"

#include "Cookies.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "platform/BitmapData.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/levelpacks/LevelMan.h"
#include "support/MenuHarness.h"
#include "ui/LevelFlowLinks.h"
#include "ui/Language.h"
#include "ui/buttons/LevelPackButton.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/title/TitleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::MenuHarness;
using ui::LevelPacksList;

constexpr double FRAME_MS = 1000.0 / 60.0;

// The list shown and every button in (the last one starts at 1000 ms).
std::shared_ptr<LevelPacksList> shownList(MenuHarness& h) {
    auto list = h.addLevelPacksList();
    list->show();
    h.stepMs(1600);
    return list;
}

TEST(LevelPacksList, PackLabelCountsPassedLevels) {
    MenuHarness h;
    h.levels().init();
    h.cookies().resetProgress();  // the scratch store may hold another test's progress
    for (int level : {0, 4, 17}) h.cookies().setLevelPassed(0, level);
    h.cookies().setLevelPassed(3, 2);
    struct Case {
        int pack;
        std::string progress;
    };
    for (const Case& c : {Case{0, " (3/18)"}, Case{3, " (1/14)"}, Case{10, " (0/11)"}}) {
        SCOPED_TRACE(c.pack);
        const std::string name = ui::Language::getStringByID("LEVELPACK_" + std::to_string(c.pack));
        ASSERT_EQ(name.rfind("MISSING", 0), std::string::npos);
        EXPECT_EQ(LevelPacksList::packLabel(c.pack), name + c.progress);
    }
    auto list = h.addLevelPacksList();
    EXPECT_EQ(list->buttons()[0]->text(), LevelPacksList::packLabel(0));
    h.cookies().setLevelPassed(0, 1);
    list->updateLevelPackTitles();
    EXPECT_EQ(list->buttons()[0]->text(), ui::Language::getStringByID("LEVELPACK_0") + " (4/18)");
}

// On the Russian pack list at 1024x768 every row is drawn at one size: the
// closing parenthesis that ends each fully shown row is as tall as in the
// others, within 3%, whatever letters the pack's name holds (the feet of Д
// once made a name's label taller, and so its row smaller). The height is
// measured on the parenthesis's own columns, each pixel row counting as the
// share of the glyph's brightest row it reaches, so anti-aliasing counts
// fractionally and a row's alpha does not.
TEST(LevelPacksList, EveryRowIsDrawnAtOneSize) {
    MenuHarness h(MenuHarness::Options{1024, 768, 1, "_ru"});
    auto list = shownList(h);
    const platform::BitmapData& frame = h.view().renderFrame();
    const auto brightness = [&frame](int x, int y) {
        const std::uint32_t p = frame.getPixel32(x, y);
        return static_cast<int>(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
    };
    constexpr int INK = 64;
    std::vector<std::string> measured;
    double lowest = 1e9;
    double highest = 0;
    for (const auto& button : list->buttons()) {
        if (!button->visible() || button->alpha() <= 0) continue;
        const platform::Rectangle box = button->getBounds(&h.engine().stage());
        const int top = std::max(0, static_cast<int>(box.y));
        const int bottom = std::min(frame.height() - 1, static_cast<int>(box.y + box.height));
        if (bottom - top < 10) continue;
        const auto inkIn = [&](int x) {
            for (int y = top; y <= bottom; ++y)
                if (brightness(x, y) > INK) return true;
            return false;
        };
        int right = std::min(frame.width() - 1, static_cast<int>(box.x + box.width) + 2);
        while (right > box.x && !inkIn(right)) --right;
        int left = right;
        while (left > box.x && inkIn(left - 1)) --left;
        std::vector<int> rowPeak;
        for (int y = top; y <= bottom; ++y) {
            int peak = 0;
            for (int x = left; x <= right; ++x) peak = std::max(peak, brightness(x, y));
            rowPeak.push_back(peak);
        }
        const int glyphPeak = *std::max_element(rowPeak.begin(), rowPeak.end());
        ASSERT_GT(glyphPeak, INK) << button->text();
        double height = 0;
        for (int peak : rowPeak) height += static_cast<double>(peak) / glyphPeak;
        measured.push_back(button->text() + ": " + std::to_string(height));
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    std::string report;
    for (const std::string& m : measured) report += m + "\n";
    ASSERT_GE(measured.size(), 5u) << report;
    EXPECT_NE(report.find("ДА БУДЕТ СВЕТ"), std::string::npos) << report;
    EXPECT_GE(lowest, highest * 0.97) << report;
}

TEST(LevelPacksList, AlphaBand) {
    struct Case {
        int v;
        double alpha;
    };
    // m = 1000: the middle of the band is 500, d = |v - 500| / 500.
    const Case cases[] = {{500, 1.0},  {287, 1.0},  {713, 1.0},    {200, 1.5 * std::sqrt(1 - 1.3 * 0.6)},
                          {800, 1.5 * std::sqrt(1 - 1.3 * 0.6)},   {116, 1.5 * std::sqrt(1 - 1.3 * 0.768)},
                          {115, 0.0}, {0, 0.0},    {1000, 0.0},    {-300, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(LevelPacksList::alphaAt(c.v, 1000), c.alpha, 1e-9);
    }
}

// Drags clamp the list between its resting place and its lowest; the arrow
// shows only while more than 2 text-button heights of the list lie below
// the lowest place; a button dragged into an edge band is invisible and
// untouchable, and back again when dragged back.
TEST(LevelPacksList, DragClampArrowAndFading) {
    MenuHarness h;
    auto list = shownList(h);
    const double bh = game::ReferenceSizes::current().textButtonHeight;
    const auto& container = list->buttonContainer();
    const double rest = container->y();
    EXPECT_TRUE(list->downScrollIndicator()->visible());
    const auto& first = list->buttons()[0];
    EXPECT_TRUE(first->touchable());
    EXPECT_EQ(first->alpha(), 1.0);

    h.drag(128, 20, 128, 180);  // down: the list stays where it rests
    EXPECT_DOUBLE_EQ(container->y(), rest);
    h.drag(128, 150, 128, -400);
    const double lowest = container->y();
    EXPECT_LT(lowest + 2 * bh, rest);  // the list is longer than the stage
    h.drag(128, 150, 128, 100);
    EXPECT_DOUBLE_EQ(container->y(), lowest);
    EXPECT_FALSE(list->downScrollIndicator()->visible());
    EXPECT_EQ(first->alpha(), 0.0);
    EXPECT_FALSE(first->touchable());
    EXPECT_EQ(list->buttons().back()->alpha(), 1.0);

    h.drag(128, 20, 128, 20 + 2 * bh - 1);  // back, less than 2 heights
    EXPECT_FALSE(list->downScrollIndicator()->visible());
    h.drag(128, 20, 128, 22);
    EXPECT_TRUE(list->downScrollIndicator()->visible());
    h.drag(128, 20, 128, 600);
    EXPECT_DOUBLE_EQ(container->y(), rest);
    EXPECT_TRUE(list->downScrollIndicator()->visible());
    EXPECT_EQ(first->alpha(), 1.0);
    EXPECT_TRUE(first->touchable());

    // The scroll position survives a visit elsewhere.
    h.drag(128, 150, 128, 100);
    const double kept = container->y();
    list->hide();
    h.stepMs(1200);
    list->show();
    EXPECT_DOUBLE_EQ(container->y(), kept);
}

TEST(LevelPacksList, OpaqueBand) {
    struct Case {
        int m, top, bottom;
    };
    // alphaAt is 1 while |v - m/2| <= m/2 * (1 - 1/2.25) / 1.3 = 0.2137 m.
    for (const Case& c : {Case{1000, 287, 713}, Case{721, 207, 514}, Case{225, 65, 160}, Case{997, 286, 711}}) {
        SCOPED_TRACE(c.m);
        const LevelPacksList::Band band = LevelPacksList::opaqueBand(c.m);
        EXPECT_EQ(band.top, c.top);
        EXPECT_EQ(band.bottom, c.bottom);
        EXPECT_EQ(LevelPacksList::alphaAt(band.top, c.m), 1.0);
        EXPECT_LT(LevelPacksList::alphaAt(band.top - 1, c.m), 1.0);
        EXPECT_EQ(LevelPacksList::alphaAt(band.bottom, c.m), 1.0);
        EXPECT_LT(LevelPacksList::alphaAt(band.bottom + 1, c.m), 1.0);
    }
}

// From 9:16 portrait to 21:9: the first pack rests at full opacity, and a
// drag through the whole range brings every pack, one after another, to full
// opacity inside the stage and above BACK. On a dense 4:3 screen, where the
// first pack is opaque at 4 text-button heights, the list rests there.
TEST(LevelPacksList, EveryPackComesIntoFullViewOnEveryStage) {
    struct Case {
        int width, height;
        double dpi;
    };
    const Case cases[] = {{600, 1024, 132}, {540, 960, 132},  {480, 800, 132},   {720, 1280, 132},
                          {1080, 1920, 132}, {640, 1024, 132}, {700, 1024, 132},  {768, 1024, 132},
                          {1024, 768, 132}, {1136, 640, 132},  {1920, 1080, 132}, {2560, 1080, 132},
                          {1080, 1920, 264}, {1024, 768, 264}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi << " dpi");
        MenuHarness::Options options;
        options.width = c.width;
        options.height = c.height;
        options.readBack = false;  // nothing here reads pixels
        MenuHarness h(options);
        game::ReferenceSizes::setCurrent(game::ReferenceSizes::forStage(c.width, c.height, c.dpi));
        auto list = shownList(h);
        const double bh = game::ReferenceSizes::current().textButtonHeight;
        const auto& buttons = list->buttons();
        const auto& container = list->buttonContainer();
        EXPECT_EQ(buttons[0]->alpha(), 1.0);
        EXPECT_TRUE(buttons[0]->touchable());
        if (c.dpi > 200 && c.width * 3 >= c.height * 4) {
            EXPECT_DOUBLE_EQ(container->y(), 4 * bh);
        }
        const double rest = container->y();
        h.drag(10, c.height * 0.3, 10, c.height * 0.9);
        EXPECT_DOUBLE_EQ(container->y(), rest);

        const double backTop = list->backButton()->getBounds(&h.engine().stage()).y;
        std::vector<bool> inFullView(buttons.size(), false);
        // Less than the opaque band's height (about 6 text-button heights),
        // so no pack can pass it unseen.
        const double stepY = bh;
        for (int drags = 0; drags < 1000; ++drags) {
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const platform::Rectangle b = buttons[i]->getBounds(&h.engine().stage());
                if (buttons[i]->alpha() == 1.0 && buttons[i]->touchable() && b.x >= 0 && b.right() <= c.width &&
                    b.y >= 0 && b.bottom() <= backTop)
                    inFullView[i] = true;
            }
            const double before = container->y();
            h.drag(10, c.height * 0.5, 10, c.height * 0.5 - stepY, 1);
            if (container->y() == before) break;
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(buttons[i]->text());
            EXPECT_TRUE(inFullView[i]);
        }
    }
}

TEST(LevelPacksList, DragNeverOpensTapOpensAfter700ms) {
    MenuHarness h;
    h.levels().init();
    auto list = shownList(h);
    const auto& second = list->buttons()[1];
    const platform::Rectangle b = second->getBounds(&h.engine().stage());
    const double x = b.x + b.width / 2, y = b.y + b.height / 2;
    h.drag(x, y, x + 2, y);  // a sideways wobble: moved, but no scroll
    h.stepMs(1000);
    EXPECT_EQ(h.clicks(), 0);
    EXPECT_TRUE(list->touchable());
    EXPECT_EQ(h.levels().levelPackID(), 0);

    h.tap(x, y);
    EXPECT_EQ(h.clicks(), 1);
    EXPECT_FALSE(list->touchable());
    const int tapped = MenuHarness::nowMs();
    while (h.levels().levelPackID() != 1 && MenuHarness::nowMs() - tapped < 2000) h.engine().step();
    EXPECT_NEAR(MenuHarness::nowMs() - tapped, 700, FRAME_MS + 1);
}

// show(): button i at i * 100 ms, BACK and the arrow at 500 ms. hide():
// button i at i * 50 ms, the arrow at 300 ms, BACK at 500 ms, detached at
// (11 + 1) * 50 + 500 = 1100 ms.
TEST(LevelPacksList, ShowAndHideSchedules) {
    MenuHarness h;
    auto list = h.addLevelPacksList();
    const std::size_t n = list->buttons().size();
    ASSERT_EQ(n, 11u);
    auto firstMs = [&](const auto& done, double limitMs) {
        std::vector<int> at(n + 3, -1);
        const int start = MenuHarness::nowMs();
        while (MenuHarness::nowMs() - start < limitMs) {
            for (std::size_t i = 0; i < at.size(); ++i)
                if (at[i] < 0 && done(i)) at[i] = MenuHarness::nowMs() - start;
            h.engine().step();
        }
        return at;
    };
    auto expectAt = [](const std::vector<int>& at, std::size_t i, double ms) {
        SCOPED_TRACE(i);
        EXPECT_GE(at[i], ms);
        EXPECT_LT(at[i], ms + FRAME_MS + 1);
    };

    list->show();
    EXPECT_EQ(list->parent(), &h.root());
    auto shown = firstMs(
        [&](std::size_t i) {
            if (i < n) return list->buttons()[i]->visible();
            return i == n ? list->backButton()->visible() : true;
        },
        1500);
    for (std::size_t i = 0; i < n; ++i) expectAt(shown, i, 100.0 * i);
    expectAt(shown, n, 500);

    std::vector<const void*> tweens;
    for (const auto& b : list->buttons()) tweens.push_back(b->scaleTween().get());
    tweens.push_back(list->backButton()->scaleTween().get());
    list->hide();
    EXPECT_FALSE(list->touchable());
    auto hidden = firstMs(
        [&](std::size_t i) {
            if (i < n) return list->buttons()[i]->scaleTween().get() != tweens[i];
            if (i == n) return list->backButton()->scaleTween().get() != tweens[n];
            if (i == n + 1) return !list->downScrollIndicator()->visible();
            return list->parent() == nullptr;
        },
        1500);
    for (std::size_t i = 0; i < n; ++i) expectAt(hidden, i, 50.0 * i);
    expectAt(hidden, n, 500);
    expectAt(hidden, n + 1, 300);
    expectAt(hidden, n + 2, 1100);
}

TEST(LevelPacksList, FirstPackBlinksUntilItsSecondLevelIsPassed) {
    MenuHarness h;
    h.cookies().resetProgress();
    auto list = h.addLevelPacksList();
    EXPECT_TRUE(list->buttons()[0]->blinkTween());
    EXPECT_FALSE(list->buttons()[1]->blinkTween());
    h.cookies().setLevelPassed(0, 0);
    list->show();
    EXPECT_TRUE(list->buttons()[0]->blinkTween());
    h.cookies().setLevelPassed(0, 1);
    list->show();
    EXPECT_FALSE(list->buttons()[0]->blinkTween());
}

TEST(LevelPacksList, BackReturnsToTheTitleMenu) {
    MenuHarness h;
    h.addScreens();
    auto list = shownList(h);
    h.stepMs(3000);  // the title's entries exist
    h.title->hide();
    h.tapOn(*list->backButton());
    EXPECT_EQ(h.clicks(), 0);  // the pack list's buttons are silent
    EXPECT_FALSE(list->touchable());
    const int tapped = MenuHarness::nowMs();
    while (!h.title->touchable() && MenuHarness::nowMs() - tapped < 2000) h.engine().step();
    EXPECT_NEAR(MenuHarness::nowMs() - tapped, 650, FRAME_MS + 1);

    // Disposed with delays pending: none of them runs.
    list->hide();
    EXPECT_GT(list->pendingTimers(), 0u);
    list->removeFromParent();
    list->dispose();
    EXPECT_EQ(list->pendingTimers(), 0u);
    h.stepMs(1500);
}

}  // namespace

namespace {

// Links as the shell registers them: the level flow's entries reach the
// real screens.
class ShellLinks : public ui::LevelFlowLinks {
public:
    void showTutorialHelp(int) override {}
    void hideTutorial() override {}
    void showElementHandles() override {}
    void navigateToURL(const std::string&) override {}
};

TEST(LevelPacksList, TitlePlayReachesTheListThroughTheLinks) {
    MenuHarness h;
    h.addScreens();
    auto list = h.addLevelPacksList();
    auto bar = h.addTopMenuGameplay();
    ShellLinks links;
    ui::ScreenLinks::set(&links);
    h.stepMs(4500);  // the entries' intros are over
    h.tapOn(*h.title->playButton);
    h.stepMs(700);
    EXPECT_EQ(list->parent(), &h.root());
    EXPECT_TRUE(list->visible());
    links.showTopMenuGameplay();
    EXPECT_EQ(bar->parent(), &h.root());
    ui::ScreenLinks::set(&h.links());
}

}  // namespace
