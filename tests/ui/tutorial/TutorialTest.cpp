/*
 * Checks the tutorial's guide characters, speech box and dialogue by driving real objects inside a
 * menu harness, then comparing positions, text ids and rendered pixels with worked-out values. The
 * fixture owns the harness and a list of the objects a test has put on its stage, and disposes
 * those objects before the harness goes. Most motion is animated, so a test calls show(), hide()
 * or a setter, steps the engine until the movement has run, and then looks at the result. The
 * later tests build their own harness for other stage sizes: one compares drawn pictures with
 * TutorialLayout, another scans frames for text ink too near the speech box's outline.
 */
#include "ui/tutorial/Tutorial.h"

#include "Cookies.h"
#include "engine/display/Image.h"
#include "game/Space.h"
#include "game/SpaceEvent.h"
#include "game/graphics/TutorialLayout.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/BitmapData.h"
#include "platform/NativeEvent.h"
#include "platform/geom/Rectangle.h"
#include "support/MenuHarness.h"
#include "ui/Language.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/tutorial/Character.h"
#include "ui/tutorial/TutorialTextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Holds the expected speaker, pose and text id of each level side by side, so a slip in one of the
// three lookups shows up under its level number. The number in the text id is the level plus one:
// level 12 gives TUT_BASICS_13.
TEST(TutorialTableTest, SpeakerPoseAndTextOfEveryLevel) {
    struct Row {
        int level;
        int leftSpeaks;
        int pose;
        const char* text;
    };
    const Row rows[] = {{0, 0, 4, "TUT_BASICS_1"},   {1, 0, 0, "TUT_BASICS_2"},   {2, 1, 0, "TUT_BASICS_3"},
                        {3, 0, 0, "TUT_BASICS_4"},   {4, 1, 0, "TUT_BASICS_5"},   {5, 0, 4, "TUT_BASICS_6"},
                        {6, 0, 3, "TUT_BASICS_7"},   {7, 1, 0, "TUT_BASICS_8"},   {8, 0, 0, "TUT_BASICS_9"},
                        {9, 1, 0, "TUT_BASICS_10"},  {10, 0, 0, "TUT_BASICS_11"}, {11, 0, 0, "TUT_BASICS_12"},
                        {12, 1, 2, "TUT_BASICS_13"}, {13, 0, 0, "TUT_BASICS_14"}, {14, 1, 1, "TUT_BASICS_15"},
                        {15, 0, 0, "TUT_BASICS_16"}, {16, 1, 1, "TUT_BASICS_17"}, {17, 0, 0, "TUT_BASICS_18"}};
    // Ties the table to LEVELS at compile time: a level added without a row here stops the build
    // instead of going unchecked.
    static_assert(std::size(rows) == ui::Tutorial::LEVELS);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        const auto i = static_cast<std::size_t>(row.level);
        EXPECT_EQ(ui::Tutorial::levelID2charID[i], row.leftSpeaks);
        EXPECT_EQ(ui::Tutorial::handAngles[i], row.pose);
        EXPECT_EQ(ui::Tutorial::textID(row.level), row.text);
    }
}

// Gives each test a fresh harness with a 400x300 stage. A derived fixture can pass another size
// through the constructor, which has to happen there because the harness is built with its size.
class TutorialTest : public ::testing::Test {
protected:
    explicit TutorialTest(int width = 400, int height = 300)
        : menus(test_support::MenuHarness::Options{width, height, 1, "_en"}) {}
    // Puts the tutorial on the stage but does not list it for disposal; the test has to enter it
    // in `made` itself.
    std::shared_ptr<ui::Tutorial> addTutorial() {
        auto tutorial = std::make_shared<ui::Tutorial>();
        menus.root().addChild(tutorial);
        return tutorial;
    }
    // Runs before the members are destroyed, and also after a failed ASSERT, so the listed objects
    // are disposed while the engine they were animated by still exists.
    void TearDown() override {
        for (auto& t : made) t->removeFromParent(true);
    }
    test_support::MenuHarness menus;
    // Declared after the harness and so destroyed before it: the last references held here go
    // while the harness is still alive.
    std::vector<std::shared_ptr<engine::DisplayObject>> made;
};

// Follows one right-hand guide through hidden, shown, posed and hidden again, with a left-hand
// guide beside it for the mirrored numbers and for the case without hands.
TEST_F(TutorialTest, CharacterLayoutOnTallAndWideScreens) {
    struct Case {
        int width, height;
    };
    // 400x300 is tall (H/W = 0.75): no side margin. The harness stage is
    // 400x300, so the wide case uses a guide built there and laid out again
    // as the layout rules give it, from its width.
    auto right = std::make_shared<ui::Character>(1);
    auto left = std::make_shared<ui::Character>(2);
    made = {right, left};
    // The heights are 246 and 270 on a 300-high stage. They are checked before addChild(), so a
    // guide must have its size from construction and not from joining the stage.
    EXPECT_NEAR(right->height(), 300 * 0.82, 1e-6);
    EXPECT_NEAR(left->height(), 300 * 0.9, 1e-6);
    menus.root().addChild(right);
    menus.root().addChild(left);
    // The expected positions drop their fraction as the code's integers do, toward zero, which for
    // the negative hidden position of the left guide means toward the stage.
    EXPECT_EQ(right->getHiddenX(), static_cast<int>(400 + right->width() * 1.3));
    EXPECT_EQ(right->getShownX(), static_cast<int>(400 - right->width() * 0.67));
    EXPECT_EQ(left->getHiddenX(), static_cast<int>(-left->width() * 1.2));
    EXPECT_EQ(left->getShownX(), static_cast<int>(left->width() * 0.56));
    EXPECT_DOUBLE_EQ(right->y(), 300 * 0.92);
    // A guide that was just added stands at its hidden position, so the first show() has a slide
    // to make.
    EXPECT_DOUBLE_EQ(right->x(), right->getHiddenX());
    right->show();
    // Sixty steps are enough for the slide to end; with fewer, the position would be compared in
    // mid-movement and miss the 1e-6 tolerance.
    menus.engine().step(60);
    EXPECT_NEAR(right->x(), right->getShownX(), 1e-6);
    EXPECT_TRUE(right->visible());
    // Two hand pictures share the poses: pose 3 hides the first and shows the second, turned by
    // -30 degrees, about -0.5236 radians. Just one of them may be visible at a time.
    right->setHandAngle(3);
    EXPECT_FALSE(right->hand1()->visible());
    EXPECT_TRUE(right->hand2()->visible());
    EXPECT_NEAR(right->hand2()->rotation(), -30 * std::numbers::pi / 180, 1e-9);
    EXPECT_DOUBLE_EQ(right->hand2()->y(), 400);
    // Going back to pose 0 must undo the swap as well, not merely show the first hand again.
    right->setHandAngle(0);
    EXPECT_TRUE(right->hand1()->visible());
    EXPECT_FALSE(right->hand2()->visible());
    EXPECT_EQ(left->hand1(), nullptr);
    left->setHandAngle(2);  // no hands: nothing happens
    // No engine step follows this call, so visibility and position both have to change inside it
    // rather than through a tween.
    right->hideImmidiately();
    EXPECT_FALSE(right->visible());
    EXPECT_DOUBLE_EQ(right->x(), right->getHiddenX());
}

// Uses a 2:1 stage, where the guides are placed inside a narrower centred frame instead of against
// the stage edges.
class WideTutorialTest : public TutorialTest {
protected:
    WideTutorialTest() : TutorialTest(500, 250) {}
};

TEST_F(WideTutorialTest, WideScreenKeepsTheGuidesOffTheEdges) {
    auto right = std::make_shared<ui::Character>(1);
    auto left = std::make_shared<ui::Character>(2);
    made = {right, left};
    menus.root().addChild(right);
    menus.root().addChild(left);
    // A 2:1 stage is wider than 16:9: the guides stand in its centred 16:9
    // part, which is still wide (H/W = 0.5625 < 0.6).
    const double frameWidth = 250 * 16.0 / 9;
    // On 500x250 the frame is about 444.44 wide and starts at 27.78, and the side margin is 26.67.
    // The right guide is therefore measured back from 472.22 - 26.67 = 445.56, and the left one
    // forward from 27.78 + 26.67 = 54.44.
    const double frameLeft = (500 - frameWidth) / 2;
    const double side = frameWidth * 0.06;
    EXPECT_EQ(right->getShownX(), static_cast<int>(frameLeft + frameWidth - right->width() * 0.67 - side));
    EXPECT_EQ(left->getShownX(), static_cast<int>(frameLeft + left->width() * 0.56 + side));
}

// Covers both sides of the speech box and its vertical path: up on show(), to a new height when
// the margin changes, and down below the stage on hide().
TEST_F(TutorialTest, SpeechBoxSidesAndMargins) {
    auto box = std::make_shared<ui::TutorialTextField>();
    made = {box};
    menus.root().addChild(box);
    EXPECT_NEAR(box->width(), 400 * 0.65, 1e-6);
    EXPECT_FALSE(box->visible());
    EXPECT_GT(box->y(), 300);  // below the stage
    struct Case {
        int character;
        int x;
        double bgScaleX;
    };
    // One box goes through all the cases, so the second and third also check that a box already on
    // screen moves to its new target. Id 7 shows that an id other than 1 can take the same side as
    // 2, with the background mirrored by a scale of -1.
    for (const Case& c : {Case{1, 136, 1.0}, Case{2, 260, -1.0}, Case{7, 260, -1.0}}) {
        SCOPED_TRACE(c.character);
        box->setCharacterID(c.character);
        box->show();
        menus.engine().step(45);
        EXPECT_EQ(box->getTargetX(), c.x);
        EXPECT_NEAR(box->x(), c.x, 1e-6);
        EXPECT_DOUBLE_EQ(box->background()->scaleX(), c.bgScaleX);
        // The resting y is the stage height less the bottom margin, 300 - 6 = 294 here.
        EXPECT_NEAR(box->y(), 300 - box->marginBottom(), 1e-6);
    }
    EXPECT_EQ(box->marginBottom(), 6);  // int(300 * 0.02)
    // Changing the margin of a shown box moves it without another show(): 300 - 22 = 278 after the
    // steps below.
    box->setMarginBottom(22);
    menus.engine().step(25);
    EXPECT_NEAR(box->y(), 278, 1e-6);
    box->hide();
    menus.engine().step(45);
    // hide() moves the box out of view but leaves visible() true, so the flag cannot tell whether
    // the box has been put away. The position can: it must be at least its own height below the
    // stage's lower edge.
    EXPECT_TRUE(box->visible());
    EXPECT_GE(box->y(), 300 + box->height());
}

// Walks the first level's three texts by tapping the proceed button, hides in the middle, and then
// reuses the same tutorial for the next level to prove that nothing of the first dialogue is left.
TEST_F(TutorialTest, FirstLevelDialogueAndItsSubscriptionGoneAfterHide) {
    auto tutorial = addTutorial();
    made = {tutorial};
    menus.levels().currentLevelIDAbs = 0;
    // Level 0 opens with a greeting instead of its table text. The two greetings need taps, which
    // is why the tutorial is touchable here and no longer is on level 1 below.
    tutorial->showHelp(0);
    EXPECT_EQ(tutorial->currentTextID(), "GREETINGS_1");
    EXPECT_TRUE(tutorial->touchable());
    // Steps run before each tap so that the animation can bring the button into place; the tap is
    // aimed at the button object and not at fixed coordinates.
    menus.engine().step(40);
    menus.tapOn(*tutorial->proceedButton());
    EXPECT_EQ(tutorial->currentTextID(), "GREETINGS_2");
    menus.engine().step(40);
    menus.tapOn(*tutorial->proceedButton());
    EXPECT_EQ(tutorial->currentTextID(), "TUT_BASICS_0");
    // After the second tap the tutorial waits for something in the game instead of a button. That
    // wait is the state hide() has to cancel.
    EXPECT_TRUE(tutorial->waitingForReceivers());
    // Hidden in phase 2 (the in-game menu): the wait for the receivers goes too.
    tutorial->hide();
    EXPECT_FALSE(tutorial->waitingForReceivers());
    // The phase returns to 0 inside hide() itself, before any engine step, so a following
    // showHelp() cannot continue a half-finished dialogue.
    EXPECT_EQ(tutorial->phase(), 0);
    // Leaving the stage takes time: the tutorial detaches itself some while after hide(), and 700
    // ms is enough for it.
    menus.stepMs(700);
    EXPECT_EQ(tutorial->parent(), nullptr);
    // No addChild() comes before this call, so showHelp() has to put a detached tutorial back on
    // the root by itself.
    tutorial->showHelp(1);
    EXPECT_EQ(tutorial->parent(), &menus.root());
    EXPECT_EQ(tutorial->currentTextID(), "TUT_BASICS_2");
    EXPECT_FALSE(tutorial->touchable());
}

// The skip choice is stored in the cookies at the tap, while leaving the stage follows later.
// Asking for the first level's help again clears the choice.
TEST_F(TutorialTest, SkipOnTheFirstLevelSetsTheFlagAndHides) {
    auto tutorial = addTutorial();
    made = {tutorial};
    menus.levels().currentLevelIDAbs = 0;
    tutorial->showHelp(0);
    menus.engine().step(40);
    menus.tapOn(*tutorial->skipButton());
    EXPECT_TRUE(menus.cookies().skipTutorial);
    menus.stepMs(700);
    EXPECT_EQ(tutorial->parent(), nullptr);
    tutorial->showHelp(0);
    EXPECT_FALSE(menus.cookies().skipTutorial);
}

// Guards against a removal left over from hide(). Help is shown again 300 ms after hiding and
// checked another 700 ms later, 1000 ms after hide(), when a removal still pending would already
// have taken the tutorial off the root.
TEST_F(TutorialTest, ShowingAgainSoonAfterHideStaysOnScreen) {
    auto tutorial = addTutorial();
    made = {tutorial};
    menus.levels().currentLevelIDAbs = 1;
    tutorial->showHelp(1);
    tutorial->hide();
    menus.stepMs(300);
    menus.levels().currentLevelIDAbs = 2;
    tutorial->showHelp(2);
    menus.stepMs(700);
    EXPECT_EQ(tutorial->parent(), &menus.root());
}

// The level tools keep the first pack's levels clear of the guides and the
// speech box by TutorialLayout's numbers and picture sizes: where it says the
// pictures stand must be where the tutorial draws them, on every stage shape
// the tools check (1024x768, 1136x640, 1920x1080, 2560x1080, 768x1024 and
// 600x1024 at half size, to draw fewer pixels).
TEST(TutorialLayoutTest, PicturesStandWhereTheLayoutSays) {
    using game::TutorialLayout;
    struct Stage {
        int width, height;
    };
    // Turns four corners into the upright rectangle around them. All four are compared because on
    // a rotated or mirrored picture any corner can be the leftmost or the topmost one.
    const auto boundsOf = [](const TutorialLayout::Quad& q) {
        double left = q[0].x, right = q[0].x, top = q[0].y, bottom = q[0].y;
        for (const platform::Point& p : q) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        return platform::Rectangle(left, top, right - left, bottom - top);
    };
    // Compares in stage coordinates, so the picture's own pivot, scale and rotation and those of
    // its parents are all included in what is measured.
    const auto expectAt = [](const engine::DisplayObject& picture, const platform::Rectangle& expected) {
        const platform::Rectangle drawn = picture.getBounds(picture.stage());
        EXPECT_NEAR(drawn.x, expected.x, 0.01);
        EXPECT_NEAR(drawn.y, expected.y, 0.01);
        EXPECT_NEAR(drawn.width, expected.width, 0.01);
        EXPECT_NEAR(drawn.height, expected.height, 0.01);
    };
    // 1280x540 is the shape wider than 16:9: its centred frame is 540 * 16 / 9 = 960 wide and
    // starts at 160. The last two shapes are higher than they are wide.
    for (const Stage& s :
         {Stage{512, 384}, Stage{568, 320}, Stage{960, 540}, Stage{1280, 540}, Stage{384, 512}, Stage{300, 512}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        test_support::MenuHarness menus(test_support::MenuHarness::Options{s.width, s.height, 1, "_en"});
        auto professor = std::make_shared<ui::Character>(1);
        auto sofia = std::make_shared<ui::Character>(2);
        auto leftBox = std::make_shared<ui::TutorialTextField>();   // while the professor speaks
        auto rightBox = std::make_shared<ui::TutorialTextField>();  // while Sofia speaks
        const std::initializer_list<std::shared_ptr<engine::DisplayObject>> made = {professor, sofia, leftBox, rightBox};
        for (const auto& m : made) menus.root().addChild(m);
        professor->show();
        sofia->show();
        leftBox->setCharacterID(1);
        rightBox->setCharacterID(2);
        leftBox->show();
        rightBox->show();
        menus.engine().step(80);  // in, and upright again
        expectAt(*professor->picture(), boundsOf(TutorialLayout::guideBody(1, s.width, s.height)));
        expectAt(*sofia->picture(), boundsOf(TutorialLayout::guideBody(2, s.width, s.height)));
        // Each pose is measured straight after setHandAngle() without a step, so poses have to
        // apply at once. Pose 0 is drawn by the first hand and poses 1 to 4 by the second.
        for (int pose = 0; pose <= 4; ++pose) {
            SCOPED_TRACE(pose);
            professor->setHandAngle(pose);
            const auto& hand = pose == 0 ? professor->hand1() : professor->hand2();
            expectAt(*hand, boundsOf(TutorialLayout::guideHand(pose, s.width, s.height)));
        }
        // The real margin is compared with the layout's first, because the two box checks below
        // feed the real one into the layout and would not notice a difference between them.
        EXPECT_EQ(leftBox->marginBottom(), TutorialLayout::marginBottom(s.width, s.height));
        expectAt(*leftBox->background(), boundsOf(TutorialLayout::speechBox(1, s.width, s.height, leftBox->marginBottom())));
        expectAt(*rightBox->background(),
                 boundsOf(TutorialLayout::speechBox(2, s.width, s.height, rightBox->marginBottom())));
        // This test has no fixture to clean up after it, so the objects are disposed here, before
        // the stage's harness goes out of scope.
        for (const auto& m : made) m->removeFromParent(true);
    }
}

// Every text the speech box shows, in every language, with the box on
// either side (its picture mirrored for Sofia), keeps its ink inside the
// box's outline and MARGIN stage pixels clear of it, at 1024x768. The box is
// drawn alone on black: its outline and halo are cyan (far less red than
// green), the text is white (as much red as green).
TEST(SpeechBoxTextTest, EveryTextStaysInsideTheOutline) {
    constexpr int MARGIN = 4;  // stage pixels
    test_support::MenuHarness menus(test_support::MenuHarness::Options{1024, 768, 1, "_en"});
    auto box = std::make_shared<ui::TutorialTextField>();
    menus.root().addChild(box);
    // Three special ids and TUT_BASICS_0 to 18 make 22 texts; with three languages and two
    // speakers that is 132 rendered checks.
    std::vector<std::string> ids = {"GREETINGS_1", "GREETINGS_2", "TUT_BASICS_13_2"};
    for (int step = 0; step <= 18; ++step) ids.push_back("TUT_BASICS_" + std::to_string(step));
    // Splits a 0xAARRGGBB pixel into red, green and blue and drops the alpha: 0xFFFF8040 gives
    // 255, 128, 64.
    const auto channels = [](std::uint32_t p) {
        return std::array<int, 3>{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>(p & 0xFF)};
    };
    for (int speaker : {1, 2}) {
        SCOPED_TRACE("speaker " + std::to_string(speaker));
        box->setCharacterID(speaker);
        // The text goes first so that the next frame shows the box alone; in the second round the
        // last text of the first speaker would still be there.
        box->setText("");
        box->show();
        menus.engine().step(60);  // risen and at rest
        const platform::BitmapData& empty = menus.view().renderFrame();
        const int w = empty.width();
        const int h = empty.height();
        // The outline is copied into a mask before any text is drawn, so the later frames are
        // judged against the bare box and not against pixels the text may have covered.
        std::vector<bool> outline(static_cast<std::size_t>(w * h), false);
        int left = w, right = -1, top = h, bottom = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto [r, g, b] = channels(empty.getPixel32(x, y));
                // Keeps pixels that are bright in green and whose red is under 60 percent of it.
                // Cyan (0, 200, 200) passes since 0 < 1200, white fails since 2550 >= 1530, and
                // black fails the first test.
                if (g < 100 || r * 10 >= g * 6) continue;
                outline[static_cast<std::size_t>(y * w + x)] = true;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // With no outline pixel found, left keeps w and right keeps -1, so the test stops here
        // with one clear failure instead of one for each text.
        ASSERT_LT(left, right);
        for (const std::string& lang : {ui::Language::LANG_EN, ui::Language::LANG_FR, ui::Language::LANG_RU}) {
            ui::Language::setLang(lang);
            for (const std::string& id : ids) {
                SCOPED_TRACE(lang + " " + id);
                box->setText(ui::Language::getStringByID(id));
                const platform::BitmapData& frame = menus.view().renderFrame();
                int ink = 0;
                int faults = 0;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        // White ink has full red and the outline little, so red alone tells them
                        // apart. Soft glyph edges below half brightness do not count as ink.
                        if (channels(frame.getPixel32(x, y))[0] < 128) continue;
                        ++ink;
                        // The bounding box catches ink far outside the outline, which the search
                        // around the pixel would miss because no outline pixel is near it.
                        bool clear = x > left && x < right && y > top && y < bottom;
                        // Searches the 9x9 square around the pixel, cut off at the frame's edges:
                        // for x = 100 the columns 96 to 104. The loops end at the first outline
                        // pixel found.
                        for (int v = std::max(0, y - MARGIN); clear && v <= std::min(h - 1, y + MARGIN); ++v)
                            for (int u = std::max(0, x - MARGIN); clear && u <= std::min(w - 1, x + MARGIN); ++u)
                                clear = !outline[static_cast<std::size_t>(v * w + u)];
                        // Counts each faulty pixel but prints just the first three of a text: 50
                        // bad pixels give three messages and a fault count of 50.
                        if (!clear && faults++ < 3) ADD_FAILURE() << "text ink at " << x << "," << y;
                    }
                }
                // A text that was missing or not drawn would have no faults at all, so a minimum
                // amount of ink is required too.
                EXPECT_GT(ink, 2000);
                EXPECT_EQ(faults, 0);
            }
        }
    }
    box->removeFromParent(true);
}

// A character and the speech box hold their running tweens, and a tween holds
// its target: disposing them must let them go.
TEST_F(TutorialTest, DisposedGuidesAndSpeechBoxAreReleased) {
    // Weak pointers watch the objects from outside the block. The strong ones end with the block,
    // so whatever still keeps an object alive afterwards must be a reference inside the engine or
    // the object itself.
    std::weak_ptr<engine::DisplayObject> character;
    std::weak_ptr<engine::DisplayObject> box;
    {
        auto guide = std::make_shared<ui::Character>(1);
        auto speech = std::make_shared<ui::TutorialTextField>();
        menus.root().addChild(guide);
        menus.root().addChild(speech);
        guide->show();
        speech->show();
        // The tweens have started by now, so disposal happens while they are at work.
        menus.stepMs(100);
        character = guide;
        box = speech;
        guide->removeFromParent(true);
        speech->removeFromParent(true);
    }
    // Gives the engine some frames to drop what it may still list before the objects are expected
    // to be gone.
    menus.stepMs(100);
    EXPECT_TRUE(character.expired());
    EXPECT_TRUE(box.expired());
}

}  // namespace

