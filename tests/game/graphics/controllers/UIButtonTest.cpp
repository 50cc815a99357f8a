/*
 * Tests the round button used as a handle: its size, its grow and shrink tweens, its pulse, icon,
 * pointer image and click. All buttons share one target scale, which depends on the widest image a
 * button has been built with, so the tests read it after constructing their buttons. Tweens and
 * touches only advance with engine steps, so each check of a later state is preceded by a number
 * of frames. The hidden state, touchability and visibility are checked separately because they
 * change at different moments.
 */
#include "game/graphics/controllers/UIButton.h"

#include "engine/animation/Tween.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "engine/events/EventListener.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/UIButtonEvent.h"
#include "platform/EventInjector.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

using game::UIButton;
using Action = platform::EventInjector::FingerAction;

constexpr int FRAMES_PER_TWEEN = 21;  // 0.35 s at 60 fps

// Builds the usual button with icon and background and puts it on the root, since it must be on
// the stage to be touched.
std::shared_ptr<UIButton> addButton(test_support::ViewHarness& h, double x = 128, double y = 96) {
    auto button = std::make_shared<UIButton>("moveButton0000", "buttonBG0000");
    button->setX(x);
    button->setY(y);
    h.root().addChild(button);
    return button;
}

TEST(UIButton, ANewButtonIsShownAtTheRoundButtonSize) {
    test_support::ViewHarness h;
    auto b = addButton(h);
    const double unscaled = game::AtlasTextures::getTexture("buttonBG0000")->width();
    // The scale makes the background as wide as the reference height: that height divided by the
    // texture's own width.
    EXPECT_DOUBLE_EQ(UIButton::targetScale(), game::ReferenceSizes::current().roundButtonHeight / unscaled);
    EXPECT_DOUBLE_EQ(b->scaleX(), UIButton::targetScale());
    EXPECT_NEAR(b->width(), game::ReferenceSizes::current().roundButtonHeight, 1e-9);
    EXPECT_FALSE(b->hidden());
    EXPECT_TRUE(b->visible());
    EXPECT_TRUE(b->touchable());
    EXPECT_EQ(b->numChildren(), 2);
    EXPECT_EQ(b->getChildAt(0), b->bg());
    EXPECT_EQ(b->getChildAt(1), b->icon());
}

TEST(UIButton, ShowAndHideStates) {
    test_support::ViewHarness h;
    auto b = addButton(h);
    const double target = UIButton::targetScale();

    b->show(true);  // shown already: nothing starts
    // A null tween tells that show() found nothing to do.
    EXPECT_EQ(b->showTween(), nullptr);

    b->hide();
    auto first = b->showTween();
    ASSERT_NE(first, nullptr);
    b->hide();  // a second hide starts no second tween
    EXPECT_EQ(b->showTween(), first);
    // The button counts as hidden and stops taking touches as soon as hide() is called, but it
    // stays visible until it has shrunk to nothing.
    EXPECT_TRUE(b->hidden());
    EXPECT_TRUE(b->visible());
    EXPECT_FALSE(b->touchable());
    // One frame more than the tween lasts, so that its completion has surely run.
    h.engine().step(FRAMES_PER_TWEEN + 1);
    EXPECT_FALSE(b->visible());
    EXPECT_TRUE(b->hidden());
    EXPECT_DOUBLE_EQ(b->scaleX(), 0);

    // show during a hide grows back from the current scale
    b->show(true);
    h.engine().step(5);
    b->hide();
    h.engine().step(5);
    // Five frames of growing and five of shrinking leave the scale strictly between 0 and the
    // target, the state in which show() must carry on rather than restart.
    const double midway = b->scaleX();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, target);
    b->show(true);
    EXPECT_TRUE(b->visible());
    EXPECT_TRUE(b->touchable());
    EXPECT_FALSE(b->hidden());
    h.engine().step(1);
    EXPECT_GT(b->scaleX(), midway);
    // Long enough for the interrupted hide to have ended too; had it not been cancelled, its
    // completion would have made the button invisible.
    h.engine().step(FRAMES_PER_TWEEN);
    EXPECT_DOUBLE_EQ(b->scaleX(), target);
    EXPECT_TRUE(b->visible());  // the cancelled hide never completes

    b->show(false);  // is hide()
    EXPECT_TRUE(b->hidden());

    // Called while the hide started by show(false) is still running, and it must reach the end
    // state without a frame passing.
    b->hideImmidiately();
    EXPECT_FALSE(b->visible());
    EXPECT_DOUBLE_EQ(b->scaleX(), 0);
    EXPECT_DOUBLE_EQ(b->scaleY(), 0);
    EXPECT_TRUE(b->hidden());
}

TEST(UIButton, BlinkPulsesAndStopsAtTheExactTargetScale) {
    test_support::ViewHarness h;
    auto b = addButton(h);
    const double target = UIButton::targetScale();
    b->blink();
    double lowest = target;
    // Forty frames take in the low point of the pulse. The lowest scale is sampled once a frame,
    // so it can miss the true minimum a little, hence the tolerance of 2 percent of the target.
    for (int i = 0; i < 40; ++i) {
        h.engine().step(1);
        lowest = std::min(lowest, b->scaleX());
    }
    EXPECT_NEAR(lowest, target * UIButton::BLINK_SCALE, target * 0.02);
    EXPECT_TRUE(b->visible());
    EXPECT_FALSE(b->hidden());
    h.engine().step(7);
    b->stopBlinking();
    // Exact comparison: stopBlinking() must set the target itself, not leave the scale wherever
    // the pulse was.
    EXPECT_EQ(b->scaleX(), target);
    EXPECT_EQ(b->scaleY(), target);
    h.engine().step(3);
    EXPECT_EQ(b->scaleX(), target);  // no pulse left running

    b->blink();  // a hide that acts ends the pulse
    b->hide();
    h.engine().step(FRAMES_PER_TWEEN + 1);
    EXPECT_FALSE(b->visible());
}

// The target scale belongs to the class, so merely constructing a button with a wider image
// changes it, even if that button is never put on the stage. The older button takes the new scale
// through both stopBlinking() and show().
TEST(UIButton, AWiderButtonChangesEveryButtonsTargetScale) {
    test_support::ViewHarness h;
    auto first = addButton(h);
    const double before = UIButton::targetScale();
    // the pointer region is wider than the round background
    const double wide = game::AtlasTextures::getTexture("hitThis0000")->width();
    // With equal widths the scale would not change and the rest would prove nothing.
    ASSERT_NE(wide, game::AtlasTextures::getTexture("buttonBG0000")->width());
    auto second = std::make_shared<UIButton>("hitThis0000", "");
    const double after = UIButton::targetScale();
    EXPECT_DOUBLE_EQ(after, game::ReferenceSizes::current().roundButtonHeight / wide);
    EXPECT_NE(after, before);
    first->blink();
    first->stopBlinking();
    EXPECT_EQ(first->scaleX(), after);
    first->hideImmidiately();
    first->show(true);
    h.engine().step(FRAMES_PER_TWEEN + 1);
    EXPECT_DOUBLE_EQ(first->scaleX(), after);
}

TEST(UIButton, ChangeIcon) {
    test_support::ViewHarness h;
    // An empty name means no icon, so the background is the only child.
    auto b = std::make_shared<UIButton>("", "buttonBG0000");
    EXPECT_EQ(b->icon(), nullptr);
    EXPECT_EQ(b->numChildren(), 1);
    b->changeIcon("rotationButton0000");
    auto icon = b->icon();
    ASSERT_NE(icon, nullptr);
    // The icon goes above the background, which keeps index 0.
    EXPECT_EQ(b->getChildAt(1), icon);
    EXPECT_DOUBLE_EQ(icon->pivotX(), icon->width() / 2);
    b->changeIcon("rotationButton0000");  // same name: no new image
    EXPECT_EQ(b->icon(), icon);
    b->changeIcon("");
    EXPECT_EQ(b->icon(), nullptr);
    // The test's own pointer keeps the removed image alive, so its missing parent can be checked.
    EXPECT_EQ(icon->parent(), nullptr);
    EXPECT_EQ(b->numChildren(), 1);
}

// An unknown region fails before anything changes: the old icon stays shown,
// the same bad name fails again (it was not recorded), a good name works.
TEST(UIButton, ChangeIconToAnUnknownRegionChangesNothing) {
    struct Case {
        const char* before;  // "" = no icon
        const char* bad;
    };
    // A single space is not the empty name: it is looked up as a region and fails like any other
    // unknown one.
    const Case cases[] = {{"moveButton0000", "noSuchRegion0000"}, {"", "noSuchRegion0000"}, {"moveButton0000", " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.bad);
        test_support::ViewHarness h;
        auto b = std::make_shared<UIButton>(c.before, "buttonBG0000");
        h.root().addChild(b);
        const auto icon = b->icon();
        const int children = b->numChildren();
        // The second attempt matters because changeIcon() ignores a name equal to the current one:
        // a bad name stored before the failed lookup would pass silently this time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(b->changeIcon(c.bad), std::exception);
            EXPECT_EQ(b->iconID(), c.before);
            EXPECT_EQ(b->icon(), icon);
            EXPECT_EQ(b->numChildren(), children);
            if (icon) {
                EXPECT_EQ(icon->parent(), b.get());
            }
        }
        EXPECT_NO_THROW(h.renderFrame());
        b->changeIcon("scaleButton0000");
        ASSERT_NE(b->icon(), nullptr);
        EXPECT_EQ(b->icon()->texture(), game::AtlasTextures::getTexture("scaleButton0000"));
        EXPECT_EQ(b->iconID(), "scaleButton0000");
        EXPECT_EQ(b->numChildren(), 2);
        if (icon) {
            EXPECT_EQ(icon->parent(), nullptr);
        }
    }
}

TEST(UIButton, ThePointerImage) {
    test_support::ViewHarness h;
    auto b = addButton(h);
    b->setHitThisVisible(true);
    auto pointer = b->hitThisSprite();
    ASSERT_NE(pointer, nullptr);
    const double width = game::AtlasTextures::getTexture("hitThis0000")->width();
    const double height = game::AtlasTextures::getTexture("hitThis0000")->height();
    // The pivot lies one background width beyond the image's right edge, so the image is drawn to
    // the left of its own origin with a gap. The turn of minus 45 degrees then swings it to the
    // lower left, as y points down.
    EXPECT_DOUBLE_EQ(pointer->pivotX(), width + b->bg()->width());
    EXPECT_DOUBLE_EQ(pointer->pivotY(), height / 2);
    EXPECT_DOUBLE_EQ(pointer->scaleX(), 1.5);
    EXPECT_DOUBLE_EQ(pointer->scaleY(), 1.5);
    EXPECT_NEAR(pointer->rotation(), -std::numbers::pi / 4, 1e-12);
    EXPECT_EQ(b->getChildAt(b->numChildren() - 1), pointer);
    b->changeIcon("scaleButton0000");  // the new icon goes on top ...
    b->setHitThisVisible(true);        // ... and the pointer back over it, not a second one
    EXPECT_EQ(b->hitThisSprite(), pointer);
    EXPECT_EQ(b->getChildAt(b->numChildren() - 1), pointer);
    EXPECT_EQ(b->numChildren(), 3);
    b->setHitThisVisible(false);
    EXPECT_EQ(b->hitThisSprite(), nullptr);
    EXPECT_EQ(b->numChildren(), 2);
}

TEST(UIButton, ATapDispatchesOneNonBubblingClick) {
    test_support::ViewHarness h;
    auto parent = std::make_shared<engine::Sprite>();
    h.root().addChild(parent);
    auto b = std::make_shared<UIButton>("moveButton0000", "buttonBG0000");
    b->setX(100);
    b->setY(90);
    parent->addChild(b);
    int clicks = 0;
    int parentClicks = 0;
    std::string text;
    auto onClick = engine::makeListener([&](engine::Event& e) {
        ++clicks;
        text = e.toString();
    });
    // Listens on the parent for the same event type, to show that the click does not bubble.
    auto onParent = engine::makeListener([&] { ++parentClicks; });
    b->addEventListener(game::UIButtonEvent::CLICK, onClick);
    parent->addEventListener(game::UIButtonEvent::CLICK, onParent);

    platform::EventInjector::pushFinger(Action::Down, 5, 100, 90);
    h.engine().step();
    platform::EventInjector::pushFinger(Action::Move, 5, 101, 91);
    h.engine().step();
    // Neither the press nor a move of one pixel is a click; only the release is.
    EXPECT_EQ(clicks, 0);
    platform::EventInjector::pushFinger(Action::Up, 5, 101, 91);
    h.engine().step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(parentClicks, 0);
    EXPECT_EQ(text, "ButtonEvent button_click");

    // a hidden button takes no touches
    b->hide();
    // No frames are left for the shrinking, so the button is still visible here and only its
    // touchable flag keeps the tap out.
    platform::EventInjector::pushFinger(Action::Down, 6, 100, 90);
    h.engine().step();
    platform::EventInjector::pushFinger(Action::Up, 6, 100, 90);
    h.engine().step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
