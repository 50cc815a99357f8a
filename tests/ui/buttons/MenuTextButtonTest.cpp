#include "ui/buttons/MenuTextButton.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/text/TextField.h"
#include "game/graphics/ReferenceSizes.h"
#include "support/MenuHarness.h"
#include "ui/Language.h"
#include "ui/buttons/LevelPackButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::MenuHarness;
using ui::MenuTextButton;

constexpr double EPS = 1e-9;

void expectInvariant(const MenuTextButton& b) {
    const double expected = b.targetScale() * b.scaleFactor0 * b.scaleFactor1 * b.scaleFactor2;
    EXPECT_NEAR(b.scaleX(), expected, EPS);
    EXPECT_NEAR(b.scaleY(), expected, EPS);
}

std::shared_ptr<MenuTextButton> addButton(MenuHarness& h, const char* id, double intro, double maxHeight) {
    auto button = MenuTextButton::create(id, intro, maxHeight);
    h.root().addChild(button);
    return button;
}

// Intro, show/hide and blink overlap; after every frame the shown scale is
// the product of the resting scale and the three factors.
TEST(MenuTextButton, ScaleIsTheProductOfTheFactorsWhileAnimationsOverlap) {
    MenuHarness h;
    auto b = addButton(h, "OPTIONS", 2, 8);  // 8 points: well under the text's own height
    ASSERT_LT(b->targetScale(), 1.0);
    b->blink();
    bool sawAllThree = false;
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 10) b->hide();
        if (frame == 30) b->show();
        h.engine().step();
        SCOPED_TRACE(frame);
        expectInvariant(*b);
        sawAllThree = sawAllThree || (b->scaleFactor0 != 1 && b->scaleFactor1 != 1 && b->scaleFactor2 != 1);
    }
    EXPECT_TRUE(sawAllThree);
    b->stopBlinking();
    EXPECT_DOUBLE_EQ(b->scaleX(), b->targetScale());
    EXPECT_DOUBLE_EQ(b->scaleFactor2, 1.0);
}

TEST(MenuTextButton, IntroOfTwoSpringsInOverOnePointOneSecondsUntouchable) {
    MenuHarness h;
    auto b = addButton(h, "PLAY", 2, MenuTextButton::NO_HEIGHT_LIMIT);
    EXPECT_DOUBLE_EQ(b->scaleX(), 0.1);
    ASSERT_TRUE(b->introTween());
    EXPECT_DOUBLE_EQ(b->introTween()->totalTime(), 1.1);
    h.engine().step(65);  // 1.083 s
    EXPECT_FALSE(b->touchable());
    EXPECT_NE(b->scaleFactor0, 1.0);
    h.engine().step(2);
    EXPECT_TRUE(b->touchable());
    EXPECT_DOUBLE_EQ(b->scaleX(), 1.0);

    auto plain = addButton(h, "PLAY", 0, MenuTextButton::NO_HEIGHT_LIMIT);
    EXPECT_TRUE(plain->touchable());
    EXPECT_FALSE(plain->introTween());
    EXPECT_DOUBLE_EQ(plain->scaleX(), 1.0);

    // show() during the intro makes the button touchable at once.
    auto shown = addButton(h, "PLAY", 2, MenuTextButton::NO_HEIGHT_LIMIT);
    h.engine().step(10);
    shown->show();
    EXPECT_TRUE(shown->touchable());
    EXPECT_NE(shown->scaleFactor0, 1.0);
}

// The resting height is the limit (or the text's own height when it fits),
// after the intro, a hide and show, and a longer text.
TEST(MenuTextButton, HeightLimitHoldsThroughAnimationsAndTextChanges) {
    struct Case {
        double maxHeight;
        bool limited;
    };
    for (const Case& c : {Case{8, true}, Case{11.52, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.maxHeight);
        // Wide enough for the longer text at the font's own size: the width
        // limit (TextsKeepWithinTheStageWidth) stays out of this.
        MenuHarness h(MenuHarness::Options{1024, 192});
        auto b = addButton(h, "BACK", 1, c.maxHeight);
        const double restingHeight = c.limited ? c.maxHeight : b->tf->height();
        EXPECT_EQ(b->targetScale() < 1.0, c.limited);
        h.engine().step(60);
        EXPECT_NEAR(b->height(), restingHeight, 1e-6);
        b->hide();
        h.engine().step(40);
        b->show();
        h.engine().step(40);
        EXPECT_NEAR(b->height(), restingHeight, 1e-6);
        const double width = b->width();
        b->setText("BACK TO THE LEVELS");
        b->appendText("!");
        EXPECT_EQ(b->text(), "BACK TO THE LEVELS!");
        EXPECT_NEAR(b->height(), restingHeight, 1e-6);
        EXPECT_GT(b->width(), width);
        // Still centred on the button's origin.
        const platform::Rectangle bounds = b->getBounds(b.get());
        EXPECT_NEAR(bounds.x + bounds.width / 2, 0.0, 1e-6);
        EXPECT_NEAR(bounds.y + bounds.height / 2, 0.0, 1e-6);
    }
}

// A label's box is the bounds of its glyph quads, and every glyph of the
// game font spans the same lines: labels of one line are one height, and so
// under one height limit one scale, whatever letters they hold (the feet of
// Д, Ц and Щ, descenders, accents, or none of these).
TEST(MenuTextButton, LabelsOfOneLineAreOneHeightWhateverTheirLetters) {
    struct Case {
        const std::string* lang;
        const char* id;
    };
    const Case cases[] = {
        {&ui::Language::LANG_RU, "LEVELPACK_2"},        // БОЛЬШОЙ ВЗРЫВ: Й's breve above
        {&ui::Language::LANG_RU, "LEVELPACK_3"},        // ДА БУДЕТ СВЕТ: Д's feet below
        {&ui::Language::LANG_RU, "LEVELPACK_4"},        // СУПЕРМАССИВНАЯ ЧЁРНАЯ ДЫРА: Ё and Д
        {&ui::Language::LANG_RU, "BACK"},               // НАЗАД
        {&ui::Language::LANG_RU, "PROCEED"},            // ВПЕРЕД
        {&ui::Language::LANG_RU, "SKIPTUTORIAL"},       // ПРОПУСТИТЬ ОБЛУЧЕНИЕ: on the baseline
        {&ui::Language::LANG_RU, "HELP"},               // ПОМОЩЬ: Щ's tail
        {&ui::Language::LANG_RU, "MODE_CONCENTRATOR"},  // КОНЦЕНТРАТОР: Ц's tail
        {&ui::Language::LANG_RU, "GREEN"},              // ЗЕЛЁНЫЙ: Ё's dots
        {&ui::Language::LANG_FR, "ABOUT"},              // CRÉDITS: an accent above
        {&ui::Language::LANG_FR, "MUSIC"},              // MUSIQUE: Q's tail
        {&ui::Language::LANG_EN, "CHARNAME2"},          // Sofia: lower case, no descender
        {&ui::Language::LANG_EN, "UI_Force_of_EMITTER"},  // Photon Speed: p's descender
        {&ui::Language::LANG_EN, "PPS"},                // PHOTONS PER SECOND
    };
    MenuHarness h;
    constexpr double LIMIT = 20;  // points: under every label's own height
    double height = 0;
    double scale = 0;
    for (const Case& c : cases) {
        ui::Language::setLang(*c.lang);
        auto b = MenuTextButton::create(c.id, 0, LIMIT);
        SCOPED_TRACE(b->text());
        if (height == 0) {
            height = b->tf->height();
            scale = b->targetScale();
            ASSERT_GT(height, LIMIT);
        }
        EXPECT_DOUBLE_EQ(b->tf->height(), height);
        EXPECT_DOUBLE_EQ(b->targetScale(), scale);
        b->destroy();
    }
}

// A pack name longer than a narrow window was cut at both sides: on the
// stage every text rests within 0.9 of the stage width, centred, scaled down
// uniformly; a text that fits keeps the height limit's scale, also after a
// long one, and the show/hide and blink factors multiply the fitted scale.
TEST(MenuTextButton, TextsKeepWithinTheStageWidth) {
    constexpr double W = 256;
    MenuHarness h(MenuHarness::Options{static_cast<int>(W), 192});
    const double widest = W * MenuTextButton::WIDTH_SHARE;
    const std::string longText = "SUPERMASSIVE BLACK HOLE (0/14) SUPERMASSIVE";
    struct Case {
        const char* name;
        double maxHeight;
        bool addedLong;  // built with the long text before it reaches the stage
    };
    for (const Case& c : {Case{"limited, changed on stage", 11.52, false}, Case{"limited, long when added", 11.52, true},
                          Case{"no limit", MenuTextButton::NO_HEIGHT_LIMIT, false}}) {
        SCOPED_TRACE(c.name);
        auto b = ui::LevelPackButton::create("BACK", 0, c.maxHeight);
        const double heightScale = b->targetScale();
        if (c.addedLong) b->setText(longText);
        h.root().addChild(b);
        if (!c.addedLong) {
            EXPECT_DOUBLE_EQ(b->targetScale(), heightScale);
            EXPECT_LT(b->width(), widest);
            b->setText(longText);
        }
        ASSERT_GT(b->tf->width() * heightScale, widest);  // the case needs a text too long at the height limit
        EXPECT_NEAR(b->width(), widest, 1e-6);
        EXPECT_LT(b->targetScale(), heightScale);
        expectInvariant(*b);
        const platform::Rectangle bounds = b->getBounds(&h.engine().stage());
        EXPECT_NEAR(bounds.x, (W - widest) / 2, 1e-6);

        b->hide();
        h.stepMs(600);
        b->show();
        b->blink();
        h.stepMs(600);
        expectInvariant(*b);
        b->stopBlinking();
        EXPECT_NEAR(b->width(), widest, 1e-6);

        b->setText("BACK");
        EXPECT_DOUBLE_EQ(b->targetScale(), heightScale);
        expectInvariant(*b);
        b->appendText(" " + longText);
        EXPECT_NEAR(b->width(), widest, 1e-6);
        b->destroy();
    }
}

TEST(MenuTextButton, LockedButtonIsDimmedAndSilentButStillHeard) {
    struct Case {
        bool locked;
        double alpha;
        int clicks;
    };
    for (const Case& c : {Case{false, 1.0, 1}, Case{true, 0.5, 0}}) {
        SCOPED_TRACE(c.locked);
        MenuHarness h;
        auto b = addButton(h, "PLAY", 0, 20);
        b->setY(96);
        b->setLocked(c.locked);
        EXPECT_DOUBLE_EQ(b->alpha(), c.alpha);
        int ended = 0;
        auto listener = engine::makeListener([&ended, &b](engine::TouchEvent& e) {
            if (e.getTouch(b.get(), engine::TouchPhase::ENDED)) ++ended;
        });
        b->addEventListener(engine::TouchEvent::TOUCH, listener);
        h.stepMs(300);  // the sound manager's repeat guard counts from 0 ms
        h.tapOn(*b);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(h.clicks(), c.clicks);
    }
}

TEST(MenuTextButton, LevelPackButtonPlaysNoClick) {
    MenuHarness h;
    auto b = ui::LevelPackButton::create("LEVELPACK_1", 0, 20);
    h.root().addChild(b);
    b->setY(96);
    h.stepMs(300);
    h.tapOn(*b);
    EXPECT_EQ(h.clicks(), 0);
}

// hide() leaves a visible button of scale 0; hideImmidiately() an invisible
// one with the show/hide factor at 0. show() springs back in 0.5 s either way.
TEST(MenuTextButton, HideAgainstHideImmidiately) {
    struct Case {
        bool immediately;
        bool visibleAfter;
        int frames;  // to wait before checking
    };
    for (const Case& c : {Case{false, true, 32}, Case{true, false, 0}}) {
        SCOPED_TRACE(c.immediately);
        MenuHarness h;
        auto b = addButton(h, "PLAY", 0, 8);
        if (c.immediately) b->hideImmidiately();
        else b->hide();
        h.engine().step(c.frames);
        EXPECT_EQ(b->visible(), c.visibleAfter);
        EXPECT_FALSE(b->touchable());
        EXPECT_NEAR(b->scaleFactor1, 0.0, EPS);
        if (!c.immediately) {
            EXPECT_NEAR(b->scaleX(), 0.0, EPS);
        }
        b->show();
        EXPECT_TRUE(b->visible());
        EXPECT_TRUE(b->touchable());
        h.engine().step(31);
        EXPECT_DOUBLE_EQ(b->scaleFactor1, 1.0);
        EXPECT_DOUBLE_EQ(b->scaleX(), b->targetScale());
    }
}

TEST(MenuTextButton, BlinkTwiceRunsOneTween) {
    MenuHarness h;
    auto b = addButton(h, "PLAY", 0, 20);
    engine::Juggler& juggler = h.engine().engine().juggler();
    b->blink();
    b->blink();
    h.engine().step(5);
    int tweens = 0;
    for (const auto& object : juggler.objects()) {
        auto* tween = dynamic_cast<engine::Tween*>(object.get());
        if (tween && tween->target().get() == b.get()) ++tweens;
    }
    EXPECT_EQ(tweens, 1);
}

// A button destroyed in the middle of its animations leaves nothing running.
TEST(MenuTextButton, DestroyedButtonLeavesNoTweenBehind) {
    MenuHarness h;
    auto b = addButton(h, "PLAY", 3, 20);
    b->blink();
    b->hide();
    h.engine().step(3);
    std::weak_ptr<MenuTextButton> weak = b;
    b->destroy();
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_FALSE(h.engine().engine().juggler().containsTweens(b.get()));
    b.reset();
    h.engine().step(120);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
