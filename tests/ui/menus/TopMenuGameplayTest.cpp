/*
 * Drives the in-game bar through the harness: reports about the receivers are dispatched on the
 * world's space, one per frame, and taps go to the bar's buttons. Steady ready reports lead
 * through a 3 s countdown to the next-level button; tapping that button records the win and loads
 * the next level, while the menu button hands over to the title menu. The remaining tests cover
 * the unlock rule, the bar's sliding in and out, and the hourglass animation. Times come from the
 * virtual clock, so they are exact to about a frame.
 */
#include "ui/menus/gameplay/TopMenuGameplay.h"

#include "Cookies.h"
#include "engine/animation/Tween.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "game/Space.h"
#include "game/SpaceEvent.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/levelpacks/LevelMan.h"
#include "game/optics/Emitter.h"
#include "platform/SharedObject.h"
#include "platform/Timer.h"
#include "support/MenuHarness.h"
#include "ui/buttons/ClockButton.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/title/TitleMenu.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_support::MenuHarness;
using ui::TopMenuGameplay;

// About 16.7 ms; used as the tolerance because a timer's effect is seen only after a whole frame
// has been stepped.
constexpr double FRAME_MS = 1000.0 / 60.0;

// The first two are events dispatched to the space; the last is a direct call on the bar and takes
// no time.
enum class Report { READY, NOT_READY, TOGGLE_OFF };

struct Segment {
    Report report;
    // Ignored for TOGGLE_OFF, which steps no frame.
    int frames;  // one world report per frame
};

// Runs the world's reports frame by frame; returns the virtual times (ms
// from the start) at which the next-level button was first offered, or -1.
double runReports(MenuHarness& h, TopMenuGameplay& bar, const std::vector<Segment>& segments) {
    const int start = MenuHarness::nowMs();
    double offered = -1;
    for (const Segment& s : segments) {
        if (s.report == Report::TOGGLE_OFF) {
            bar.toggleCounting(false);
            continue;
        }
        for (int i = 0; i < s.frames; ++i) {
            // The report goes out before the frame is stepped, so the first one of a run arrives
            // at the run's start time and the countdown is measured from there.
            game::SpaceEvent event(s.report == Report::READY ? game::SpaceEvent::ALL_RECEIVERS_READY
                                                             : game::SpaceEvent::RECEIVERS_NOT_READY);
            h.view().space().dispatchEvent(event);
            h.engine().step();
            // Only the first offer is kept; a later withdrawal or second offer leaves the time
            // unchanged.
            if (offered < 0 && !bar.nextLevelBtn->hidden()) offered = MenuHarness::nowMs() - start;
        }
    }
    return offered;
}

TEST(TopMenuGameplay, WinCountdown) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double offeredMs;   // -1: never
        bool offeredAtEnd;  // the button is still offered after the last report
        bool clockAtEnd;    // the hourglass is shown after the last report
    };
    // At 60 frames a second, 174 reports last 2900 ms, just short of the 3000 needed, and 200 last
    // about 3333, enough to finish. In the last case counting is switched off after 1000 ms: the
    // 200 not-ready reports are then ignored, yet the countdown already running still ends at
    // 3000.
    const Case cases[] = {
        // 2.9 s ready, one not-ready step, ready again: 3000 ms after the restart.
        {"interrupted", {{Report::READY, 174}, {Report::NOT_READY, 1}, {Report::READY, 200}}, 175 * FRAME_MS + 3000,
         true, false},
        {"no receivers", {{Report::NOT_READY, 400}}, -1, false, false},
        {"withdrawn", {{Report::READY, 200}, {Report::NOT_READY, 1}}, 3000, false, false},
        {"counting again", {{Report::READY, 200}, {Report::NOT_READY, 1}, {Report::READY, 5}}, 3000, false, true},
        {"counting off", {{Report::READY, 60}, {Report::TOGGLE_OFF, 0}, {Report::NOT_READY, 200}}, 3000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so no countdown or offered button carries over.
        MenuHarness h;
        auto bar = h.addTopMenuGameplay();
        ASSERT_TRUE(bar->counting());
        const double offered = runReports(h, *bar, c.segments);
        if (c.offeredMs < 0) {
            EXPECT_EQ(offered, -1);
        } else {
            // For an expected 3000 ms this accepts 2999 up to about 3017.7: not early, and at most
            // a frame late.
            EXPECT_GE(offered, c.offeredMs - 1);
            EXPECT_LT(offered, c.offeredMs + FRAME_MS + 1);
        }
        EXPECT_EQ(!bar->nextLevelBtn->hidden(), c.offeredAtEnd);
        EXPECT_EQ(!bar->waitBtn()->hidden(), c.clockAtEnd);
        // The hourglass is shown exactly while the timer runs, so both are held to the same flag.
        EXPECT_EQ(bar->readyTimer()->running(), c.clockAtEnd);
        if (c.offeredAtEnd) {
            EXPECT_TRUE(bar->nextLevelBtn->blinkTween());
        }
    }
}

TEST(TopMenuGameplay, UnlockRule) {
    struct Case {
        int pack, level;
        std::vector<int> unlocked;  // every unlocked entry of the pack afterwards
    };
    // A win unlocks the level itself and the next ones: one more in packs 0 and 1, two in pack 2,
    // three in pack 3. So 3/9 opens 9 to 12, while 0/17 opens nothing further. Level 0 is in each
    // list because a reset leaves it unlocked.
    const Case cases[] = {
        {0, 5, {0, 5, 6}},
        {3, 9, {0, 9, 10, 11, 12}},
        {3, 13, {0, 13}},  // the last level of pack 3: nothing past it
        {1, 2, {0, 2, 3}},
        {2, 7, {0, 7, 8, 9}},
        {0, 17, {0, 17}},
    };
    MenuHarness h;
    game::Cookies& cookies = h.cookies();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pack) + "/" + std::to_string(c.level));
        // The harness is shared by the cases, so each starts from cleared progress.
        cookies.resetProgress();
        TopMenuGameplay::recordWin(c.pack, c.level);
        std::vector<int> unlocked;
        for (std::size_t i = 0; i < cookies.levelsUnlocked[c.pack].size(); ++i)
            if (cookies.levelsUnlocked[c.pack][i]) unlocked.push_back(static_cast<int>(i));
        EXPECT_EQ(unlocked, c.unlocked);
        // The list keeps the pack's length, so unlocking ahead near a pack's end may not grow it.
        EXPECT_EQ(cookies.levelsUnlocked[c.pack].size(),
                  static_cast<std::size_t>(game::LevelPacks::LEVELPACK_TOTAL_LEVELS[c.pack]));
        EXPECT_TRUE(cookies.isLevelPassed(c.pack, c.level));
        // The next pack is untouched.
        if (c.pack + 1 < game::LevelPacks::TOTAL_LEVEL_PACKS) {
            // Level 1 is asked about because level 0 is open after a reset anyway.
            EXPECT_FALSE(cookies.isLevelUnlocked(c.pack + 1, 1));
        }
    }
}

nlohmann::json storedRecord() {
    // Read from disk on each call. A missing or malformed file gives a value for which contains()
    // is false, so callers can test for a key first.
    std::ifstream in(platform::SharedObject::directory() / "lumiva_1.json");
    if (!in) return nlohmann::json();
    return nlohmann::json::parse(in, nullptr, false);
}

// The win is on disk before the next level's document is asked for.
TEST(TopMenuGameplay, NextLevelTapSavesBeforeLoading) {
    MenuHarness h;
    h.levels().init();
    std::vector<std::string> log;
    // Stands in for the level files and notes, at the moment a level is requested, whether the
    // stored record already has level 9 of pack 3 as passed. The order of saving and loading thus
    // shows up in the log text.
    game::LevelMan::setDocumentSource([&log](int id) -> std::optional<std::string> {
        const nlohmann::json stored = storedRecord();
        const bool passed = stored.contains("levelsPassed") && stored["levelsPassed"][3][9].get<bool>();
        log.push_back("load " + std::to_string(id) + (passed ? " after save" : " before save"));
        return std::string(R"({"screenHeight": 768, "optics": []})");
    });
    const int first = game::LevelMan::firstLevelOfPack(3);
    h.levels().setLevelPackID(3);
    h.levels().loadLevel(first + 9);
    // The load just above went through the same source; its entry is dropped so that only the
    // tap's load is compared.
    log.clear();
    auto bar = h.addTopMenuGameplay();
    bar->show();
    // 190 frames are about 3167 ms, enough to pass the 3000 ms countdown.
    runReports(h, *bar, {{Report::READY, 190}});
    ASSERT_FALSE(bar->nextLevelBtn->hidden());
    h.stepMs(400);  // the pop-in ends
    bar->nextLevelBtn->stopBlinking();
    h.tapOn(*bar->nextLevelBtn);
    // The source holds a reference to the local log, so it is taken out before the log goes out of
    // scope.
    game::LevelMan::setDocumentSource({});
    EXPECT_EQ(log, std::vector<std::string>{"load " + std::to_string(first + 10) + " after save"});
    // This ID counts within the pack, whereas loadLevel and the log use IDs across packs: first +
    // 10 there is 10 here.
    EXPECT_EQ(h.levels().currentLevelID, 10);
    EXPECT_TRUE(storedRecord()["levelsUnlocked"][3][12].get<bool>());
}

// Menu: views, handles and tutorial away, the title menu relabelled as the
// in-game menu and shown after 400 ms, the background after 300 ms, the
// emitters off, the bar sliding out.
TEST(TopMenuGameplay, MenuTap) {
    MenuHarness h;
    h.addScreens();
    // The title creates its entries 3000 ms after it is added, and the play button's label is read
    // below.
    h.stepMs(3100);
    // Hidden first, so that the title turning touchable later can be put down to the tap.
    h.title->hide();
    auto emitter = h.view().addElement<game::Emitter>(20, 20, 10, 0.0, 0.0, 2.0, 0xFFFFFF);
    auto bar = h.addTopMenuGameplay();
    bar->show();
    h.stepMs(400);
    h.links().originMs = MenuHarness::nowMs();
    h.tapOn(*bar->menuBtn());
    EXPECT_FALSE(bar->touchable());
    EXPECT_EQ(h.title->playButton->text(), "LEVEL SELECT");
    EXPECT_EQ(h.title->backButton->parent(), h.title.get());
    ASSERT_EQ(h.links().calls.size(), 2u);
    // rfind with position 0 matches only at the start of the string, which leaves out the time
    // after the '@'.
    EXPECT_EQ(h.links().calls[0].rfind("hideElementHandles@", 0), 0u);
    EXPECT_EQ(h.links().calls[1].rfind("hideTutorial@", 0), 0u);
    EXPECT_FALSE(emitter->enabled);
    const int tapped = MenuHarness::nowMs();
    double titleAt = -1;
    while (MenuHarness::nowMs() - tapped < 600) {
        h.engine().step();
        // Keeps the first frame at which the title accepts touches; this is taken as the moment it
        // is shown.
        if (titleAt < 0 && h.title->touchable()) titleAt = MenuHarness::nowMs() - tapped;
    }
    EXPECT_GE(titleAt, 400 - FRAME_MS);
    EXPECT_LT(titleAt, 400 + FRAME_MS);
    EXPECT_EQ(bar->parent(), nullptr);
}

TEST(TopMenuGameplay, SlideStates) {
    MenuHarness h(MenuHarness::Options{320, 240});
    auto bar = h.addTopMenuGameplay();
    EXPECT_EQ(bar->parent(), nullptr);
    const double buttonHeight = bar->menuBtn()->height();
    // The cast drops the fraction towards zero: a height of 20.5 would give -51.25 and so -51.
    EXPECT_EQ(bar->hiddenY(), static_cast<int>(-2.5 * buttonHeight));
    EXPECT_EQ(bar->y(), bar->hiddenY());
    EXPECT_NEAR(bar->menuBtn()->x(), bar->menuBtn()->width() * 1.1, 1e-9);
    // Both corners use the menu button's width, so the buttons' centres lie 1.1 widths from their
    // own edge.
    EXPECT_NEAR(bar->nextLevelBtn->x(), 320 - bar->menuBtn()->width() * 1.1, 1e-9);
    EXPECT_EQ(bar->waitBtn()->x(), bar->nextLevelBtn->x());
    // Where the level tools keep elements away from: the same places.
    using Corner = game::ReferenceSizes::BarCorner;
    const double size = game::ReferenceSizes::current().roundButtonHeight;
    const platform::Point menu = game::ReferenceSizes::barButtonCentre(Corner::TopLeft, 320, size, size);
    const platform::Point next = game::ReferenceSizes::barButtonCentre(Corner::TopRight, 320, size, size);
    EXPECT_NEAR(bar->menuBtn()->x(), menu.x, 1e-9);
    EXPECT_NEAR(bar->menuBtn()->y(), menu.y, 1e-9);
    EXPECT_NEAR(bar->nextLevelBtn->x(), next.x, 1e-9);
    EXPECT_NEAR(bar->nextLevelBtn->y(), next.y, 1e-9);

    bar->show();
    // A second show() in a row must leave the bar attached, on top and touchable.
    bar->show();
    EXPECT_EQ(h.root().getChildIndex(bar.get()), h.root().numChildren() - 1);
    EXPECT_TRUE(bar->touchable());
    h.stepMs(300);
    EXPECT_EQ(bar->y(), 0);

    bar->hide();
    EXPECT_FALSE(bar->touchable());
    // Touches end at once, but the bar stays visible while it slides, still part of the way up
    // after 150 ms.
    EXPECT_TRUE(bar->visible());
    h.stepMs(150);
    EXPECT_LT(bar->y(), 0);
    bar->show();  // back before the slide-out ends: stays attached
    // Longer than the 300 ms slide, so a detach left over from the interrupted hide() would have
    // taken effect by now.
    h.stepMs(400);
    EXPECT_EQ(bar->parent(), &h.root());
    EXPECT_EQ(bar->y(), 0);

    bar->hide();
    h.stepMs(300 + FRAME_MS);
    EXPECT_EQ(bar->parent(), nullptr);
    EXPECT_EQ(bar->y(), bar->hiddenY());

    bar->show();
    bar->hideImmidiately();
    EXPECT_EQ(bar->parent(), nullptr);
    EXPECT_FALSE(bar->visible());
    // Gives the slide-in started by show() time to finish if it had not been cancelled; y would
    // then be 0 instead of the hidden position.
    h.stepMs(400);
    EXPECT_EQ(bar->y(), bar->hiddenY());
}

// Frame and sand holder turn in 0.5 s and rest 1.0 s; the sand images
// change during the rests from 0.5 s on; every turn swaps the anchors.
TEST(TopMenuGameplay, HourglassTweensAndSandAnchors) {
    MenuHarness h;
    auto clock = std::make_shared<ui::ClockButton>();
    h.root().addChild(clock);
    EXPECT_EQ(clock->getChildIndex(clock->sandContainer().get()), clock->numChildren() - 1);
    EXPECT_EQ(clock->sand1()->y(), 35);
    // The first sand image is anchored at its texture's bottom edge; the second starts almost flat
    // and turned upside down.
    EXPECT_DOUBLE_EQ(clock->sand1()->pivotY(), clock->sand1()->texture()->height());
    EXPECT_NEAR(clock->sand2()->height(), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(clock->sand2()->rotation(), std::numbers::pi);

    struct Step {
        double atMs;
        double frameRotation;  // of the icon
        bool d;
    };
    // Turn 0..0.5 s, rest to 1.5 s, turn back to 2.0 s, rest to 3.0 s.
    const Step steps[] = {{250, std::numbers::pi / 2, false}, {1000, std::numbers::pi, true},
                          {1750, std::numbers::pi / 2, true}, {2500, 0, false}};
    const int start = MenuHarness::nowMs();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.atMs);
        while (MenuHarness::nowMs() - start < s.atMs) h.engine().step();
        // The absolute value is compared, so either direction of turning passes.
        EXPECT_NEAR(std::abs(clock->icon()->rotation()), s.frameRotation, 0.08);
        EXPECT_NEAR(std::abs(clock->sandContainer()->rotation()), s.frameRotation, 0.08);
        EXPECT_EQ(clock->d(), s.d);
        // At 250 ms no turn has ended yet, so neither branch checks the anchors for that step.
        if (s.d) {
            EXPECT_EQ(clock->sand1()->pivotY(), 0);
            EXPECT_EQ(clock->sand2()->pivotY(), 70);
            EXPECT_EQ(clock->sand2()->y(), -70);
        } else if (s.atMs > 2000) {
            EXPECT_EQ(clock->sand1()->pivotY(), 70);
            EXPECT_EQ(clock->sand1()->y(), 70);
            EXPECT_EQ(clock->sand2()->pivotY(), 0);
        }
    }
    // Disposed: its turns stop reaching it.
    clock->removeFromParent(true);
    // Runs the clock for the length of a full cycle while the local pointer still holds the
    // disposed object.
    h.stepMs(3000);
}

}  // namespace
