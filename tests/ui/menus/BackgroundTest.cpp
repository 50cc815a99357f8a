#include "ui/menus/background/Background.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "platform/BitmapData.h"
#include "support/MenuHarness.h"
#include "support/PixelCompare.h"
#include "widgets/display/TiledImage.h"

#include <gtest/gtest.h>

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
