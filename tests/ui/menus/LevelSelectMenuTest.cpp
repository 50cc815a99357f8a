/*
 * Checks the level select screen in three layers: the static functions that place the buttons, the
 * single button, and the whole screen driven through MenuHarness. The placement tests use a fixed
 * random seed or fixed input points, so their expected numbers can be worked out by hand. The
 * screen tests share PackFixture, which sets up progress, replaces the level document source and
 * opens one pack. They then advance the harness clock, tap buttons and read back positions, flags,
 * recorded loads and pending timers.
 */
#include "ui/menus/levelselect/LevelSelectMenu.h"

#include "Cookies.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Random.h"
#include "support/MenuHarness.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelButton.h"
#include "ui/menus/levelselect/LevelButtonEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::MenuHarness;
using ui::LevelButton;
using ui::LevelSelectMenu;

// One frame in milliseconds, about 16.7. The timing checks allow about this much slack, because
// the harness moves on in whole frames.
constexpr double FRAME_MS = 1000.0 / 60.0;

TEST(LevelSelectMenu, GeneratedRanges) {
    // Two levels lie half the width apart: the push rule never acts.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // The seed goes into every failure message, so a failing layout can be reproduced by
        // itself.
        SCOPED_TRACE(seed);
        platform::Random::seed(seed);
        const auto points = LevelSelectMenu::generateCoords(2, 1000, 1000);
        ASSERT_EQ(points.size(), 2u);
        // Two levels cost four draws, which is two per point. Since this holds on every pass,
        // seeding must also restart the count.
        EXPECT_EQ(platform::Random::drawCount(), 4u);
        for (std::size_t i = 0; i < 2; ++i) {
            const double left = i == 0 ? 200 : 700;
            EXPECT_GE(points[i].x, left);
            EXPECT_LT(points[i].x, left + 100);
            // With height 1000, y runs from 275 * 0.975 = 268.125 up to, but not including, 725 *
            // 0.975 = 706.875. The slack on the lower bound absorbs rounding.
            EXPECT_GE(points[i].y, 275 * 0.975 - 1e-9);
            EXPECT_LT(points[i].y, 725 * 0.975);
        }
    }
    // Ten levels run left to right on average.
    platform::Random::seed(3);
    // Only the two ends are checked, and loosely: x is random within a range, so neighbours in the
    // middle need not be in strict order.
    const auto ten = LevelSelectMenu::generateCoords(10, 1000, 1000);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_LT(ten.front().x, 350);
    EXPECT_GT(ten.back().x, 650);
}

// A lone level gets no random offset: on 200 by 100 it lands at x = 100 and y = 50 * 0.975 =
// 48.75. A count of zero must give an empty list.
TEST(LevelSelectMenu, OneLevelIsCentred) {
    platform::Random::seed(1);
    const auto points = LevelSelectMenu::generateCoords(1, 200, 100);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].x, 100);
    EXPECT_DOUBLE_EQ(points[0].y, 50 * 0.975);
    EXPECT_TRUE(LevelSelectMenu::generateCoords(0, 200, 100).empty());
}

// Each comparison of a pair that is too close moves both points outwards by 0.6 of their current
// gap: 0.03 * 0.6 = 0.018, then 0.066 * 0.6 = 0.0396. That takes 0.5 to 0.482 and then to 0.4424.
// A gap of 0.075 already counts as far enough.
TEST(LevelSelectMenu, PushApart) {
    struct Case {
        const char* name;
        std::vector<platform::Point> in, out;
    };
    // 0.03 apart: the first comparison moves each by 0.018 (0.066 apart, still
    // too close), the second by 0.0396 more; then they are far enough.
    const Case cases[] = {
        {"close pair", {{0.5, 0.5}, {0.53, 0.5}}, {{0.4424, 0.5}, {0.5876, 0.5}}},
        {"exactly 0.075", {{0.5, 0.2}, {0.5, 0.275}}, {{0.5, 0.2}, {0.5, 0.275}}},
        {"far", {{0.1, 0.1}, {0.9, 0.9}}, {{0.1, 0.1}, {0.9, 0.9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<platform::Point> points = c.in;
        LevelSelectMenu::pushApart(points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.out[i].x, 1e-12);
            EXPECT_NEAR(points[i].y, c.out[i].y, 1e-12);
        }
    }
}

// Smallest centre distance of a set of places.
double closest(const std::vector<platform::Point>& places) {
    // Starting at infinity means that a set with fewer than two places passes every minimum
    // distance check, as a pack with one button should.
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Starting at i + 1 visits each pair once and keeps a point from being compared with
        // itself, which would always give 0.
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            least = std::min(least, platform::Point::distance(places[i], places[j]));
        }
    }
    return least;
}

// The border counts as inside, since points may be pulled exactly onto it. The slack of 1e-9
// covers rounding there.
bool inside(const platform::Point& p, const platform::Rectangle& area) {
    return p.x >= area.x - 1e-9 && p.x <= area.right() + 1e-9 && p.y >= area.y - 1e-9 && p.y <= area.bottom() + 1e-9;
}

// Spreads points until they are at least 30 apart while holding them in an area that spans x 10 to
// 210 and y 20 to 120. Coinciding points have no line between them to move along, so those cases
// check only distance and bounds, not exact places.
TEST(LevelSelectMenu, KeepApart) {
    const platform::Rectangle area(10, 20, 200, 100);
    struct Case {
        const char* name;
        std::vector<platform::Point> in;
        std::vector<platform::Point> out;  // empty: only the property is checked
    };
    std::vector<platform::Point> crowd(20, platform::Point(50, 50));
    const Case cases[] = {
        {"apart and inside: untouched", {{20, 30}, {60, 30}, {20, 90}}, {{20, 30}, {60, 30}, {20, 90}}},
        // 10 apart, 30 wanted: each moves 10 along the line between them.
        {"close pair", {{100, 60}, {110, 60}}, {{90, 60}, {120, 60}}},
        {"outside: pulled onto the edge", {{0, 0}, {300, 200}}, {{10, 20}, {210, 120}}},
        {"on top of each other", {{100, 60}, {100, 60}, {100, 60}}, {}},
        {"twenty on one spot", crowd, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<platform::Point> places = c.in;
        LevelSelectMenu::keepApart(places, 30, area);
        ASSERT_EQ(places.size(), c.in.size());
        EXPECT_GE(closest(places), 30 - 1e-9);
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(inside(places[i], area)) << places[i].x << ", " << places[i].y;
            // Without this skip, the lines below would index into an empty vector.
            if (c.out.empty()) continue;
            EXPECT_NEAR(places[i].x, c.out[i].x, 1e-9);
            EXPECT_NEAR(places[i].y, c.out[i].y, 1e-9);
        }
    }
    // More than the area can hold at that distance: an even grid over it,
    // as far apart as the area allows.
    std::vector<platform::Point> packed(20, platform::Point(50, 50));
    // Five columns leave four gaps of 200 / 4 = 50, and four rows leave three gaps of 100 / 3 =
    // 33.3. The row gap is the smaller one, so it is the closest distance, well under the 60 asked
    // for.
    LevelSelectMenu::keepApart(packed, 60, area);
    EXPECT_NEAR(closest(packed), 100.0 / 3, 1e-9);  // 5 columns 50 apart, 4 rows 33.3 apart
    for (const platform::Point& p : packed) EXPECT_TRUE(inside(p, area));
}

// What was seen in play: a button drawn over its neighbour. On every
// supported stage, for every pack and many draws, the resting places of the
// buttons keep them apart (no disc or tick over another disc), on screen,
// below the title and above BACK and the corner logo.
TEST(LevelSelectMenu, ButtonsRestApartOnEveryStage) {
    struct Stage {
        int width, height;
    };
    for (const Stage st : {Stage{320, 240}, Stage{1024, 768}, Stage{1136, 640}, Stage{768, 1024}, Stage{600, 800},
                           Stage{1260, 540}}) {  // 21:9 below the largest texture side
        SCOPED_TRACE(testing::Message() << st.width << "x" << st.height);
        MenuHarness h(MenuHarness::Options{st.width, st.height, 11});
        auto bg = h.addBackground();
        auto menu = h.addLevelSelect();
        h.levels().init();
        const double size = game::ReferenceSizes::current().roundButtonHeight * LevelButton::SIZE_IN_ROUND_BUTTONS;
        const double limit = game::ReferenceSizes::current().textButtonHeight;
        const double titleBottom = menu->titleTF()->y() + limit / 2;
        // y grows downwards, so the smaller value is the higher edge: whichever of the BACK
        // button's top and the logo's top comes first limits the buttons.
        const double floor = std::min(menu->backButton()->y() - limit / 2, bg->corvaNel()->getBounds(&h.engine().stage()).top());
        for (int draw = 0; draw < 3; ++draw) {
            for (int pack = 0; pack < game::LevelPacks::TOTAL_LEVEL_PACKS; ++pack) {
                SCOPED_TRACE(testing::Message() << "pack " << pack << ", draw " << draw);
                const int count = game::LevelPacks::LEVELPACK_TOTAL_LEVELS[static_cast<std::size_t>(pack)];
                // Packs are opened one after another on the same menu without closing it, so
                // buttons() has to hold only the newest set for the count below to match.
                menu->showLevelPack(count, game::LevelMan::firstLevelOfPack(pack), "PACK");
                std::vector<platform::Point> places;
                // initX and initY are the resting places. No time has passed here, so x and y
                // would still give the start of the fly-in.
                for (const auto& b : menu->buttons()) places.emplace_back(b->initX(), b->initY());
                ASSERT_EQ(places.size(), static_cast<std::size_t>(count));
                EXPECT_GE(closest(places), size * LevelSelectMenu::APART);
                for (const platform::Point& p : places) {
                    // Places are centres, so half the button size is taken off or added to test
                    // the outer edge.
                    EXPECT_GE(p.x - size / 2, 0);
                    EXPECT_LE(p.x + size / 2, st.width);
                    EXPECT_GE(p.y - size / 2, titleBottom);
                    EXPECT_LE(p.y + size / 2, floor);
                }
            }
        }
    }
}

// Ids 10 to 19 have their title moved 2 to the left; 9 and 20 sit just outside that range and must
// stay at 0. The second constructor argument differs from the id, so a title made from it would
// fail.
TEST(LevelButton, TitleShiftAndEventText) {
    MenuHarness h;
    for (int id : {1, 9, 10, 15, 19, 20}) {
        SCOPED_TRACE(id);
        LevelButton button(id, 40 + id, 10, 10);
        EXPECT_EQ(button.titleField()->text(), std::to_string(id));
        EXPECT_EQ(button.titleField()->x(), id >= 10 && id <= 19 ? -2 : 0);
        EXPECT_EQ(button.blendMode(), "add");
    }
    EXPECT_EQ(ui::LevelButtonEvent(ui::LevelButtonEvent::LAUNCH_LEVEL, 7).toString(), "LevelSelectButtonEvent7");
}

// Pack 1 with levels 0-3 open, 0-1 passed and level 5 passed but locked.
struct PackFixture {
    MenuHarness h;
    std::shared_ptr<LevelSelectMenu> menu;
    std::vector<int> loads;  // absolute ids the level manager was asked for

    PackFixture() {
        h.addBackground();
        h.addLevelPacksList();
        menu = h.addLevelSelect();
        h.levels().init();
        // Must come before the unlock and passed calls below, or it would wipe them.
        h.cookies().resetProgress();
        for (int i = 0; i < 4; ++i) h.cookies().setLevelUnlocked(1, i);
        // Level 5 is passed but never unlocked, which shows that the tick and the lock are decided
        // independently.
        for (int i : {0, 1, 5}) h.cookies().setLevelPassed(1, i);
        // The source is static and the lambda holds this, so it must not outlive the fixture. It
        // records each requested id and answers with a minimal document that has no optics, so no
        // level files are needed.
        game::LevelMan::setDocumentSource([this](int id) -> std::optional<std::string> {
            loads.push_back(id);
            return std::string(R"({"screenHeight": 768, "optics": []})");
        });
        h.levels().setLevelPackID(1);  // no screens registered: nothing shown yet
        menu->showLevelPack(game::LevelPacks::LEVELPACK_TOTAL_LEVELS[1], game::LevelMan::firstLevelOfPack(1),
                            "PACK ONE");
    }
    // Runs before the members are destroyed, so the shared source never points at a dead loads
    // vector, and the next test starts without it.
    ~PackFixture() { game::LevelMan::setDocumentSource({}); }
};

TEST(LevelSelectMenu, ButtonStatesAndFlyIn) {
    PackFixture f;
    auto& h = f.h;
    const auto& buttons = f.menu->buttons();
    ASSERT_EQ(buttons.size(), 20u);
    EXPECT_EQ(f.menu->title(), "PACK ONE");
    const double W = h.engine().stage().stageWidth(), H = h.engine().stage().stageHeight();
    for (const auto& b : buttons) {
        SCOPED_TRACE(b->id);
        const double dx = W / 2 - b->initX(), dy = H / 2 - b->initY();
        // The start offset grows with the square of the distance from the stage centre: a button
        // resting 300 away has a factor of 0.3 and starts 90 nearer the centre. This local f hides
        // the fixture inside the loop.
        const double f = std::sqrt(dx * dx + dy * dy) * 0.001;
        EXPECT_NEAR(b->x(), b->initX() + dx * f, 1e-9);
        EXPECT_NEAR(b->y(), b->initY() + dy * f, 1e-9);
    }
    // Long enough for the fly-in to end, so the resting positions below can be compared without a
    // tolerance.
    h.stepMs(3000 + FRAME_MS);

    struct Case {
        int index;
        // green marks a level that is open but not yet passed; tick marks a passed one, whether
        // locked or not.
        bool locked, green, tick;
    };
    const Case cases[] = {
        {0, false, false, true}, {1, false, false, true}, {2, false, true, false},
        {3, false, true, false}, {4, true, false, false}, {5, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const LevelButton& b = *buttons[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(b.id, c.index + 1);
        EXPECT_EQ(b.levelID, game::LevelMan::firstLevelOfPack(1) + c.index);
        EXPECT_EQ(b.locked(), c.locked);
        EXPECT_EQ(b.lockImage()->visible(), c.locked);
        EXPECT_EQ(b.titleField()->visible(), !c.locked);
        EXPECT_EQ(b.touchable(), !c.locked);
        EXPECT_EQ(b.glow()->filter() != nullptr, c.green);
        // The tick holder exists on every button, but is a child of it only when the level is
        // passed.
        EXPECT_EQ(b.tickHolder()->parent() == &b, c.tick);
        if (c.tick) {
            // The last child is drawn on top, so the tick must come after everything else in the
            // button.
            EXPECT_EQ(b.getChildIndex(b.tickHolder().get()), b.numChildren() - 1);
        }
        EXPECT_DOUBLE_EQ(b.alpha(), c.locked ? 0.4 : 1.0);
        EXPECT_DOUBLE_EQ(b.x(), b.initX());
        EXPECT_DOUBLE_EQ(b.y(), b.initY());
    }
}

TEST(LevelSelectMenu, LockedButtonIsSilent) {
    PackFixture f;
    f.h.stepMs(3100);
    // A locked button whose centre no open button covers.
    const engine::Stage& stage = f.h.engine().stage();
    std::shared_ptr<LevelButton> target;
    for (const auto& b : f.menu->buttons()) {
        if (!b->locked()) continue;
        const platform::Rectangle r = b->getBounds(&stage);
        const double x = r.x + r.width / 2, y = r.y + r.height / 2;
        bool covered = false;
        for (const auto& other : f.menu->buttons()) {
            if (other->locked()) continue;
            const platform::Rectangle o = other->getBounds(&stage);
            // Only open buttons matter here, as they would react to the tap themselves. The test
            // uses bounding boxes, so it may turn down a usable button at a corner but does not
            // miss an overlap.
            covered = covered || (x >= o.x && x <= o.x + o.width && y >= o.y && y <= o.y + o.height);
        }
        if (!covered) target = b;
    }
    ASSERT_TRUE(target);
    f.h.tapOn(*target);
    // Twice the 300 ms launch delay, so a load wrongly started by the tap would have shown up by
    // now.
    f.h.stepMs(600);
    EXPECT_EQ(f.h.clicks(), 0);
    EXPECT_TRUE(f.loads.empty());
    EXPECT_TRUE(f.menu->touchable());
}

// Tap: click, the screen leaves, the background dims, views and handles come
// back empty, and the level loads 300 ms later; the buttons are destroyed
// 0.3 to 0.7 s after they were sent away.
TEST(LevelSelectMenu, LaunchSequence) {
    PackFixture f;
    auto& h = f.h;
    h.stepMs(3100);
    // Copied before the tap, because the menu empties its list then. Weak pointers reveal the
    // moment of destruction without keeping the buttons alive.
    std::vector<std::weak_ptr<LevelButton>> sent(f.menu->buttons().begin(), f.menu->buttons().end());
    const auto& third = f.menu->buttons()[2];
    // Copied now: third refers into the button list, which the tap empties, so it must not be used
    // afterwards.
    const int expected = third->levelID;
    h.links().originMs = MenuHarness::nowMs();
    h.tapOn(*third);
    const int tapped = MenuHarness::nowMs();
    EXPECT_EQ(h.clicks(), 1);
    EXPECT_FALSE(f.menu->touchable());
    EXPECT_TRUE(f.menu->buttons().empty());
    ASSERT_EQ(h.links().calls.size(), 2u);
    // rfind with position 0 tests for a prefix, so whatever follows the @ is ignored.
    EXPECT_EQ(h.links().calls[0].rfind("showElementHandles@", 0), 0u);
    EXPECT_EQ(h.links().calls[1].rfind("resetElementHandles@", 0), 0u);
    // -1 means not seen yet. A button that is never destroyed keeps it and fails the lower bound
    // below; loadedAt works the same way.
    std::vector<double> destroyedAt(sent.size(), -1);
    double loadedAt = -1;
    // Stepping frame by frame dates each event to within one frame. 800 ms leaves room beyond the
    // latest allowed destruction, at about 717 ms.
    while (MenuHarness::nowMs() - tapped < 800) {
        h.engine().step();
        const double now = MenuHarness::nowMs() - tapped;
        if (loadedAt < 0 && !f.loads.empty()) loadedAt = now;
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (destroyedAt[i] < 0 && sent[i].expired()) destroyedAt[i] = now;
    }
    // Comparing the whole vector also proves that the level was requested exactly once.
    EXPECT_EQ(f.loads, std::vector<int>{expected});
    EXPECT_GE(loadedAt, 300 - FRAME_MS);
    EXPECT_LT(loadedAt, 300 + FRAME_MS);
    for (double at : destroyedAt) {
        EXPECT_GE(at, 300 - FRAME_MS);
        EXPECT_LT(at, 700 + FRAME_MS);
    }
    EXPECT_EQ(f.menu->parent(), nullptr);
    EXPECT_LT(h.background->alpha(), 1.0);
}

TEST(LevelSelectMenu, BackReturnsToThePackListAndLateTimersDoNothing) {
    PackFixture f;
    auto& h = f.h;
    h.stepMs(1000);
    h.tapOn(*f.menu->backButton());
    EXPECT_EQ(h.clicks(), 1);
    const int tapped = MenuHarness::nowMs();
    while (h.levelPacks->parent() == nullptr && MenuHarness::nowMs() - tapped < 1000) h.engine().step();
    // The loop above gives up after 1000 ms, so a list that never appears fails here instead of
    // hanging the test.
    EXPECT_NEAR(MenuHarness::nowMs() - tapped, 500, FRAME_MS + 1);

    // A pack opened while the old buttons still fly out: both sets coexist;
    // disposing the screen then cancels the old buttons' destruction.
    f.menu->showLevelPack(10, 0, "AGAIN");
    f.menu->showLevelPack(12, 20, "AND AGAIN");
    EXPECT_EQ(f.menu->buttons().size(), 12u);
    // 10 buttons of the replaced pack plus 12 new ones make 22; others may still be flying out,
    // hence at least.
    EXPECT_GE(f.menu->buttonsContainer()->numChildren(), 22);
    // Makes sure there is something to cancel, otherwise the zero after dispose would prove
    // nothing.
    EXPECT_GT(f.menu->pendingTimers(), 0u);
    f.menu->removeFromParent();
    f.menu->dispose();
    EXPECT_EQ(f.menu->pendingTimers(), 0u);
    // Runs past the time when the cancelled timers were due, so one that survived would fire on
    // the disposed screen here.
    h.stepMs(1000);
}

}  // namespace
