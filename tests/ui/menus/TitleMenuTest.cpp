#include "ui/menus/title/TitleMenu.h"

#include "Cookies.h"
#include "engine/animation/Tween.h"
#include "engine/display/Image.h"
#include "engine/filters/BlurFilter.h"
#include "game/levelpacks/LevelMan.h"
#include "game/optics/Emitter.h"
#include "support/MenuHarness.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleLogo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::MenuHarness;
using ui::TitleMenu;

constexpr double FRAME_MS = 1000.0 / 60.0;

// Steps until the virtual clock reads at least ms (from the harness's start).
void stepUntil(MenuHarness& h, int ms) {
    while (MenuHarness::nowMs() < ms) h.engine().step();
}

std::vector<double> entryHeights(const TitleMenu& title, double stageHeight) {
    std::vector<double> result;
    for (const auto& b : title.buttons) result.push_back(b->y() / stageHeight);
    return result;
}

TEST(TitleMenu, TimelineAndLayout) {
    MenuHarness h;
    auto title = h.addTitle();
    // Frames of 1/60 s from the moment the screen reached the stage.
    h.engine().step(29);  // 483 ms
    EXPECT_FALSE(title->titleLogo());
    h.engine().step(1);  // 500 ms
    ASSERT_TRUE(title->titleLogo());
    EXPECT_FALSE(title->titleLogo()->visible());
    h.engine().step(18);  // 800 ms
    EXPECT_TRUE(title->titleLogo()->visible());
    EXPECT_TRUE(title->titleLogo()->titleLogoBlur());
    h.engine().step(131);  // 2983 ms
    EXPECT_TRUE(title->buttons.empty());
    h.engine().step(1);  // 3000 ms
    ASSERT_EQ(title->buttons.size(), 4u);
    const std::vector<std::string> labels = {"PLAY", "OPTIONS", "ABOUT", "BACK"};
    const std::vector<double> intros = {0.8, 1.1, 1.4, 0.503};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(title->buttons[i]->text(), labels[i]);
        ASSERT_TRUE(title->buttons[i]->introTween());
        EXPECT_NEAR(title->buttons[i]->introTween()->totalTime(), intros[i], 1e-9);
        EXPECT_DOUBLE_EQ(title->buttons[i]->x(), 128.0);
    }
    const std::vector<double> titleLayout = {0.55, 0.675, 0.8, 0.925};
    const std::vector<double> subLayout = {0.2, 0.325, 0.45, 0.575};
    auto expectLayout = [&](const std::vector<double>& expected) {
        const std::vector<double> got = entryHeights(*title, 192);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    };
    expectLayout(titleLayout);
    EXPECT_EQ(title->backButton->parent(), nullptr);
    EXPECT_FALSE(title->backButton->visible());
    EXPECT_EQ(title->titleLogo()->parent(), title.get());

    // The in-game menu: the title layout with BACK in the last place.
    title->setLogoVisible(false);
    expectLayout(titleLayout);
    EXPECT_EQ(title->backButton->parent(), title.get());
    EXPECT_EQ(title->titleLogo()->parent(), title.get());
    EXPECT_DOUBLE_EQ(title->titleLogo()->y(), 0.3 * 192);
    // logoVisible = true: base 0.2, no logo, no BACK.
    title->setLogoVisible(true);
    expectLayout(subLayout);
    EXPECT_EQ(title->backButton->parent(), nullptr);
    EXPECT_EQ(title->titleLogo()->parent(), nullptr);
    title->placeButtons(true);
    EXPECT_EQ(title->backButton->parent(), title.get());
}

// The logo is half the stage height high, 0.7 of it on screens wider than
// H / W = 0.6, glow layers included, in its own proportions. On a stage
// narrower than 4:3 the share is of the design area's height (3/4 of the
// width), so the title keeps within the width.
TEST(TitleLogo, HeightRule) {
    struct Case {
        int width, height;
        double share;
        double fieldHeight;
    };
    for (const Case& c : {Case{256, 192, 0.5, 192}, Case{256, 144, 0.7, 144}, Case{192, 256, 0.5, 144}}) {
        SCOPED_TRACE(c.height);
        MenuHarness h(MenuHarness::Options{c.width, c.height});
        auto logo = std::make_shared<ui::TitleLogo>();
        h.root().addChild(logo);
        EXPECT_NEAR(logo->height(), c.share * c.fieldHeight, 1e-6);
        EXPECT_DOUBLE_EQ(logo->scaleX(), logo->scaleY());
        EXPECT_DOUBLE_EQ(logo->targetScale(), logo->scaleX());
        EXPECT_DOUBLE_EQ(logo->x(), 0.5 * c.width);
        EXPECT_DOUBLE_EQ(logo->y(), 0.3 * c.height);
        EXPECT_EQ(logo->blendMode(), "add");
        EXPECT_FALSE(logo->touchable());
        ASSERT_EQ(logo->images().size(), 3u);
        for (const auto& layer : logo->images()) EXPECT_DOUBLE_EQ(layer->alpha(), 0.0);
        // The glow layers start one second apart.
        h.engine().step(30);
        EXPECT_GT(logo->images()[0]->alpha(), 0.0);
        EXPECT_DOUBLE_EQ(logo->images()[1]->alpha(), 0.0);
        h.engine().step(31);
        EXPECT_GT(logo->images()[1]->alpha(), 0.0);
        EXPECT_DOUBLE_EQ(logo->images()[2]->alpha(), 0.0);
    }
}

// The entry glow as written: a white glow of alpha 10 (blur 10, resolution
// 0.2) on a copy under the title, drawn with the logo's additive blending,
// faded out over 4 s and then dropped with its filter.
TEST(TitleLogo, EntryGlowKeepsItsBlending) {
    MenuHarness h;
    auto logo = std::make_shared<ui::TitleLogo>();
    h.root().addChild(logo);
    h.engine().step(18);  // 300 ms: the entry animation starts
    ASSERT_TRUE(logo->titleLogoBlur());
    EXPECT_EQ(logo->getChildIndex(logo->titleLogoBlur().get()), 0);
    auto glow = std::dynamic_pointer_cast<engine::BlurFilter>(logo->titleLogoBlur()->filter());
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->uniformColor());
    const std::array<double, 4> white10 = {1, 1, 1, 10};
    EXPECT_EQ(glow->color(), white10);
    EXPECT_DOUBLE_EQ(glow->blurX(), 10.0);
    EXPECT_EQ(logo->titleLogoBlur()->blendMode(), "auto");  // inherits the logo's "add"
    EXPECT_EQ(logo->blendMode(), "add");
    EXPECT_LT(logo->scaleX(), 0.11);  // growing from a tenth
    h.engine().step(60);
    EXPECT_DOUBLE_EQ(logo->scaleX(), logo->targetScale());
    h.engine().step(176);  // 3.95 s of glow
    ASSERT_TRUE(logo->titleLogoBlur());
    h.engine().step(4);
    EXPECT_FALSE(logo->titleLogoBlur());
}

TEST(TitleLogo, EaseInOutCubic) {
    struct Case {
        double t, expected;
    };
    for (const Case& c : {Case{0, 0}, Case{0.25, 0.0625}, Case{0.5, 0.5}, Case{0.75, 0.9375}, Case{1, 1}}) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(ui::TitleLogo::easeInOutCubic(c.t), c.expected);
    }
}

// Splits "name@ms" lines of the recording links.
struct Call {
    std::string name;
    int ms;
};
std::vector<Call> parse(const std::vector<std::string>& lines) {
    std::vector<Call> result;
    for (const std::string& line : lines) {
        const auto at = line.rfind('@');
        result.push_back({line.substr(0, at), std::stoi(line.substr(at + 1))});
    }
    return result;
}

// Each entry's calls, in order, each after its delay (to the frame).
TEST(TitleMenu, EntriesActInOrderAfterTheirDelays) {
    struct Case {
        const char* name;
        int entry;  // index in buttons
        bool inGame;
        int level;
        bool skipTutorial;
        std::vector<Call> calls;
        bool ignites;
        const char* screenShown;  // "options", "about" or ""
    };
    const std::vector<Case> cases = {
        {"PLAY", 0, false, 0, false, {{"updateLevelPackTitles", 550}, {"showLevelPacksList", 600}}, false, ""},
        {"OPTIONS", 1, false, 0, false, {}, false, "options"},
        {"ABOUT", 2, false, 0, false, {}, false, "about"},
        {"BACK to level 0 with the tutorial", 3, true, 0, false,
         {{"showTopMenuGameplay", 500}, {"showElementHandles", 600}, {"showTutorialHelp(0)", 600}}, false, ""},
        {"BACK to level 0, tutorial skipped", 3, true, 0, true,
         {{"showTopMenuGameplay", 500}, {"showElementHandles", 600}}, true, ""},
        {"BACK to level 5", 3, true, 5, false,
         {{"showTopMenuGameplay", 500}, {"showElementHandles", 600}, {"showTutorialHelp(5)", 600}}, true, ""},
    };
    MenuHarness h;
    h.addScreens();
    auto emitter = h.view().addElement<game::Emitter>(20, 20, 10, 0.0, 0.0, 2.0, 0xFFFFFF);
    stepUntil(h, 4500);  // every entry touchable
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleMenu& title = *h.title;
        h.levels().setLevelPackID(0);
        h.levels().currentLevelIDAbs = c.level;
        h.cookies().skipTutorial = c.skipTutorial;
        emitter->enabled = false;
        title.setLogoVisible(!c.inGame);
        title.show();
        h.stepMs(600);
        h.links().calls.clear();
        auto hueBefore = h.background->huetween();

        h.tapOn(*title.buttons[static_cast<std::size_t>(c.entry)]);
        const int tappedAt = MenuHarness::nowMs();
        h.links().originMs = tappedAt;
        EXPECT_FALSE(title.touchable());
        auto hueAfter = h.background->huetween();
        ASSERT_TRUE(hueAfter);
        EXPECT_NE(hueAfter, hueBefore);
        EXPECT_DOUBLE_EQ(hueAfter->totalTime(), 1.0);  // animate(true)

        // Frames of 1/60 s from the tap's release.
        h.engine().step(29);  // 483 ms
        EXPECT_EQ(h.options->parent(), nullptr);
        EXPECT_EQ(h.about->parent(), nullptr);
        h.engine().step(1);  // 500 ms
        EXPECT_EQ(h.options->parent() != nullptr, std::string(c.screenShown) == "options");
        EXPECT_EQ(h.about->parent() != nullptr, std::string(c.screenShown) == "about");
        h.engine().step(5);  // 583 ms
        EXPECT_FALSE(emitter->enabled);
        h.engine().step(1);  // 600 ms
        EXPECT_EQ(emitter->enabled, c.ignites);
        h.stepMs(200);

        const std::vector<Call> got = parse(h.links().calls);
        ASSERT_EQ(got.size(), c.calls.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.calls[i].name);
            EXPECT_GE(got[i].ms, c.calls[i].ms - 1);
            EXPECT_LT(got[i].ms, c.calls[i].ms + FRAME_MS);
        }
        if (c.inGame) {
            EXPECT_LT(h.background->alpha(), 0.5);  // dimmed for play
        }
        // No entry empties the world (ABOUT shows the credits without a reset).
        EXPECT_EQ(h.view().space().optics().size(), 1u);
        if (h.options->parent()) h.options->hideImmidiately();
        if (h.about->parent()) h.about->hideImmidiately();
    }
}

// Disposed with its delays pending (logo, entries) and with a BACK's delays
// pending: none of them fires on it.
TEST(TitleMenu, DisposedWithPendingDelays) {
    MenuHarness h;
    h.addBackground();
    auto title = h.addTitle();
    stepUntil(h, 600);  // logo made; its 300 ms delay and the entries' pending
    EXPECT_EQ(title->pendingTimers(), 1u);
    std::weak_ptr<TitleMenu> weak = title;
    title->removeFromParent(true);
    title.reset();
    h.title.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(TitleMenu::INSTANCE, nullptr);
    stepUntil(h, 4000);

    auto again = h.addTitle();
    stepUntil(h, 8500);
    again->setLogoVisible(false);
    again->show();
    h.stepMs(600);
    h.tapOn(*again->backButton);
    EXPECT_GT(again->pendingTimers(), 0u);
    h.links().calls.clear();
    again->removeFromParent(true);
    h.stepMs(1000);
    EXPECT_TRUE(h.links().calls.empty());
}

}  // namespace
