#include "ui/menus/background/Background.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "game/graphics/controllers/UIButton.h"
#include "platform/BitmapData.h"
#include "support/MenuHarness.h"
#include "support/PixelCompare.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/title/TitleMenu.h"
#include "widgets/display/TiledImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_support::MenuHarness;

// The 1024 x 768 picture covers the stage from the top-left corner, keeping
// its proportions; the grid covers the stage; the publisher's logo is 0.15 of
// the design area's height high (the stage's, or 3/4 of the width on a stage
// narrower than 4:3), a tenth of its size inside the bottom-right corner.
TEST(Background, FitsThePictureAndPlacesTheLogo) {
    struct Case {
        int width, height;
        double imageWidth, imageHeight, logoHeight;
    };
    for (const Case& c : {Case{1136, 640, 1136, 852, 96}, Case{1024, 768, 1024, 768, 115.2},
                          Case{768, 1024, 1024 * 4.0 / 3.0, 1024, 86.4}}) {
        SCOPED_TRACE(c.width);
        MenuHarness h(MenuHarness::Options{c.width, c.height});
        auto bg = h.addBackground();
        EXPECT_NEAR(bg->bgImage()->width(), c.imageWidth, 1e-6);
        EXPECT_NEAR(bg->bgImage()->height(), c.imageHeight, 1e-6);
        EXPECT_DOUBLE_EQ(bg->bgImage()->x(), 0.0);
        EXPECT_DOUBLE_EQ(bg->bgImage()->y(), 0.0);
        EXPECT_EQ(bg->bgImage()->blendMode(), "none");
        EXPECT_DOUBLE_EQ(bg->grid()->width(), c.width);
        EXPECT_DOUBLE_EQ(bg->grid()->height(), c.height);
        const platform::Rectangle logo = bg->corvaNel()->getBounds(bg.get());
        EXPECT_NEAR(logo.height, c.logoHeight, 1e-6);
        EXPECT_NEAR(logo.x + logo.width * 1.1, c.width, 1e-6);
        EXPECT_NEAR(logo.y + logo.height * 1.1, c.height, 1e-6);
        EXPECT_FALSE(bg->touchable());
        EXPECT_DOUBLE_EQ(bg->alpha(), 0.0);  // fades in over 0.4 s
        h.engine().step(24);
        EXPECT_DOUBLE_EQ(bg->alpha(), 1.0);
    }
}

TEST(Background, HueAnimationsAndFades) {
    MenuHarness h;
    auto bg = h.addBackground();
    engine::Juggler& juggler = h.engine().engine().juggler();
    h.engine().step(24);

    // A new hue animation stops the running one where it is.
    bg->animate(true);
    auto first = bg->huetween();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->totalTime(), 1.0);
    EXPECT_EQ(first->transition(), "easeOutIn");
    h.engine().step(30);
    const double halfway = bg->hue;
    EXPECT_NE(halfway, first->getEndValue("hue"));
    bg->animate(true);
    auto second = bg->huetween();
    EXPECT_NE(first, second);
    EXPECT_FALSE(juggler.contains(first.get()));
    h.engine().step(1);
    EXPECT_NEAR(bg->hue, halfway, 0.05);
    h.engine().step(60);
    EXPECT_DOUBLE_EQ(bg->hue, second->getEndValue("hue"));
    bg->animate(false);
    EXPECT_DOUBLE_EQ(bg->huetween()->totalTime(), 5.0);

    // hide: 0.3 in 0.6 s, the logo gone for good.
    bg->hide();
    h.engine().step(35);
    EXPECT_GT(bg->alpha(), 0.3);
    h.engine().step(2);
    EXPECT_DOUBLE_EQ(bg->alpha(), 0.3);
    EXPECT_FALSE(bg->corvaNel());
    EXPECT_FALSE(ui::Background::SHOW_CORVANEL);

    // show while a hide still fades: the show, added later, wins.
    bg->hide();
    h.engine().step(10);
    bg->show(false);
    h.engine().step(61);
    EXPECT_DOUBLE_EQ(bg->alpha(), 1.0);
    EXPECT_TRUE(bg->visible());
}

// Disposed while its hue, fade and logo tweens run: none of them acts on it
// afterwards (the logo's fade would otherwise retire the logo for good).
// Once the layer holds still it is shown from a cached copy, with the pixels
// the live drawing gives; any change (here an extra, invisible child) brings
// one live frame, and the copy is made again at the next still frame. Opaque
// over the menus and faded while playing, on a stage the picture overhangs.
TEST(Background, StillLayerIsShownFromACopyWithTheLivePixels) {
    struct Case {
        int width, height;
        bool playing;
    };
    for (const Case& c : {Case{256, 192, false}, Case{284, 160, true}}) {
        SCOPED_TRACE(c.width);
        MenuHarness h(MenuHarness::Options{c.width, c.height});
        auto bg = h.addBackground();
        if (c.playing) bg->hide();
        h.engine().step(400);  // the fade-in and the hue drift are over
        const platform::BitmapData cached = h.engine().renderFrame();
        EXPECT_TRUE(bg->drewFromCache());

        auto extra = std::make_shared<engine::Sprite>();
        extra->setVisible(false);
        bg->addChild(extra);
        const platform::BitmapData live = h.engine().renderFrame();
        EXPECT_FALSE(bg->drewFromCache());
        EXPECT_TRUE(test_support::imageNear(
            cached, [&](int x, int y) { return live.getPixel32(x, y); }, 2, "background_cache"));
        h.engine().renderFrame();
        EXPECT_TRUE(bg->drewFromCache());

        // A hue step is drawn live, then cached again once it stays.
        bg->animate(true);
        h.engine().renderFrame();
        EXPECT_FALSE(bg->drewFromCache());
        h.engine().step(120);
        h.engine().renderFrame();
        EXPECT_TRUE(bg->drewFromCache());
    }
}

// The last of show and hide decides the alpha: each replaces the running
// fade, and a hide drops the shows still waiting in showAfter(). Times in ms
// from a background dimmed for play (0.3); the alpha is read once every fade
// of the case has had time to end.
TEST(Background, TheLastShowOrHideDecidesTheAlpha) {
    enum class Call { SHOW, SHOW_AFTER_300, HIDE };
    struct Event {
        int atMs;
        Call call;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        double alpha;
    };
    const Case cases[] = {
        // The in-game menu's two shows (300 and 400 ms), then a quick BACK.
        {"shows 300, 400; hide 550", {{300, Call::SHOW}, {400, Call::SHOW}, {550, Call::HIDE}}, 0.3},
        {"shows 300, 400; hide 650", {{300, Call::SHOW}, {400, Call::SHOW}, {650, Call::HIDE}}, 0.3},
        {"shows 300, 400; hide 800", {{300, Call::SHOW}, {400, Call::SHOW}, {800, Call::HIDE}}, 0.3},
        {"shows 300, 400; hide 1500", {{300, Call::SHOW}, {400, Call::SHOW}, {1500, Call::HIDE}}, 0.3},
        {"show 0; hide 100", {{0, Call::SHOW}, {100, Call::HIDE}}, 0.3},
        {"hide 0; show 100", {{0, Call::HIDE}, {100, Call::SHOW}}, 1.0},
        {"shows 300, 400", {{300, Call::SHOW}, {400, Call::SHOW}}, 1.0},
        {"show 0; hide 300; show 500", {{0, Call::SHOW}, {300, Call::HIDE}, {500, Call::SHOW}}, 1.0},
        // A show waiting in its delay when the hide comes never happens.
        {"show after 300 at 0; hide 200", {{0, Call::SHOW_AFTER_300}, {200, Call::HIDE}}, 0.3},
        {"show after 300 at 0; hide 400", {{0, Call::SHOW_AFTER_300}, {400, Call::HIDE}}, 0.3},
        {"hide 0; show after 300 at 100", {{0, Call::HIDE}, {100, Call::SHOW_AFTER_300}}, 1.0},
    };
    MenuHarness h;
    auto bg = h.addBackground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bg->hide();
        h.stepMs(700);
        ASSERT_DOUBLE_EQ(bg->alpha(), 0.3);
        const int start = MenuHarness::nowMs();
        for (const Event& e : c.events) {
            while (MenuHarness::nowMs() - start < e.atMs) h.engine().step();
            switch (e.call) {
                case Call::SHOW: bg->show(false); break;
                case Call::SHOW_AFTER_300: bg->showAfter(300); break;
                case Call::HIDE: bg->hide(); break;
            }
        }
        h.stepMs(1400);  // longer than any delay plus fade a case starts
        EXPECT_DOUBLE_EQ(bg->alpha(), c.alpha);
    }
}

// The same through the screens: the in-game menu, then BACK at various
// delays; the level is played over the dimmed background each time.
TEST(Background, QuickBackFromTheInGameMenuLeavesItDimmed) {
    MenuHarness h;
    h.addScreens();
    h.stepMs(3100);
    h.title->hide();
    h.background->hide();
    auto bar = h.addTopMenuGameplay();
    h.stepMs(700);
    for (const int backAtMs : {550, 650, 800, 1500}) {
        SCOPED_TRACE(backAtMs);
        bar->show();  // what BACK asks the screen links for, 500 ms after it
        h.stepMs(400);
        h.tapOn(*bar->menuBtn());
        const int tapped = MenuHarness::nowMs();
        while (MenuHarness::nowMs() - tapped < backAtMs) h.engine().step();
        ASSERT_TRUE(h.title->touchable());
        h.tapOn(*h.title->backButton);
        ASSERT_FALSE(h.title->touchable());
        h.stepMs(1500);
        EXPECT_DOUBLE_EQ(h.background->alpha(), ui::Background::PLAYING_ALPHA);
    }
}

TEST(Background, DisposedWithTweensRunning) {
    MenuHarness h;
    auto bg = h.addBackground();
    bg->hide();
    h.engine().step(10);
    std::weak_ptr<ui::Background> weak = bg;
    bg->removeFromParent(true);
    EXPECT_FALSE(h.engine().engine().juggler().containsTweens(bg.get()));
    bg.reset();
    h.background.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(ui::Background::INSTANCE, nullptr);
    h.engine().step(60);
    EXPECT_TRUE(ui::Background::SHOW_CORVANEL);
}

}  // namespace
