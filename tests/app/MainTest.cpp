// The whole program in one process: the entry object on a headless stage with
// the virtual clock, its start-up timeline, the engine root's set-up and the
// UI root's layers and game step.
#include "Main.h"

#include "Cookies.h"
#include "EngineRoot.h"
#include "Version.h"
#include "engine/core/Engine.h"
#include "engine/errors/Error.h"
#include "engine/text/TextField.h"
#include "game/GameServices.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "platform/Audio.h"
#include "platform/Capabilities.h"
#include "platform/DisplayLoss.h"
#include "platform/NativeEvent.h"
#include "platform/gpu/Stage3D.h"
#include "platform/EventInjector.h"
#include "platform/NativeOverlay.h"
#include "platform/PreloaderAnimation.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"
#include "support/RecordingAudioBackend.h"
#include "ui/Language.h"
#include "ui/UI.h"
#include "game/graphics/SpaceRenderer.h"
#include "engine/display/Stage.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/geom/Rectangle.h"
#include "game/graphics/controllers/Controllers.h"
#include "game/graphics/optics/Optics.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/buttons/LevelPackButton.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelButton.h"
#include "ui/menus/levelselect/LevelSelectMenu.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleMenu.h"
#include "ui/tutorial/Tutorial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test builds Main itself rather than SetUp, so it can first store a record, choose a device
// language or queue window events and then watch start-up react. The harness supplies a 320 x 240
// stage without a window, and time moves only when a test steps frames.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::PlatformHarness::Options options;
        options.width = 320;
        options.height = 240;
        harness = std::make_unique<test_support::PlatformHarness>(options);
        audio = std::make_shared<test_support::RecordingAudioBackend>();
        // Installed before any Main exists, so that plays made by the start-up timeline are
        // recorded too.
        platform::Audio::setBackend(audio);
        // The language is static state that constructing a Main changes, so it is kept here and
        // put back in TearDown; otherwise one test's language would leak into the next.
        languageBefore = ui::Language::currentLang;
    }
    void TearDown() override {
        // The entry object goes first because it was built on the harness's stage; the harness
        // goes last for the same reason.
        main.reset();
        platform::Audio::setBackend(nullptr);
        ui::Language::currentLang = languageBefore;
        harness.reset();
    }
    [[nodiscard]] int musicPlays() const {
        // Matches on the start of the recorded call, so loading the music does not count as
        // playing it.
        return static_cast<int>(audio->callsStartingWith("play music_mono").size());
    }

    std::unique_ptr<test_support::PlatformHarness> harness;
    std::shared_ptr<test_support::RecordingAudioBackend> audio;
    std::unique_ptr<Main> main;
    // Optional because no language may have been chosen before the first Main of the process.
    std::optional<std::string> languageBefore;
};

TEST_F(MainTest, StartUpTimelineMusicAtOneSecondEngineAtTwo) {
    main = std::make_unique<Main>(harness->stage());
    // One step is one frame of 1/60 s, so 59 frames end at 983 ms, just short of the second, and
    // the 60th lands on 1000 ms. The same pair of steps brackets the engine start at 2000 ms.
    harness->step(59);  // 983 ms
    EXPECT_EQ(musicPlays(), 0);
    harness->step(1);  // 1000 ms
    EXPECT_EQ(musicPlays(), 1);
    harness->step(59);  // 1983 ms
    EXPECT_FALSE(EngineRoot::ENGINE);
    EXPECT_FALSE(main->engineStarted());
    harness->step(1);  // 2000 ms: the engine starts and the preloader shows until the context exists
    ASSERT_TRUE(EngineRoot::ENGINE);
    // ENGINE is set before INSTANCE: between the engine's start and the arrival of the context
    // there is an engine but no root, so code running in that window must not use INSTANCE.
    EXPECT_EQ(EngineRoot::INSTANCE, nullptr);
    ASSERT_TRUE(EngineRoot::preloader());
    // Half of the 320 x 240 stage: 320 / 2 = 160 and 240 / 2 = 120.
    EXPECT_DOUBLE_EQ(EngineRoot::preloader()->x, 160);
    EXPECT_DOUBLE_EQ(EngineRoot::preloader()->y, 120);
    EXPECT_DOUBLE_EQ(EngineRoot::preloader()->width(), 64);
    EXPECT_DOUBLE_EQ(EngineRoot::preloader()->height(), 64);
    // Two more frames are enough for the context to arrive and the root to be built, which also
    // takes the preloader away.
    harness->step(2);
    EXPECT_NE(EngineRoot::INSTANCE, nullptr);
    EXPECT_FALSE(EngineRoot::preloader());
    EXPECT_NE(ui::UI::INSTANCE, nullptr);
}

TEST_F(MainTest, MusicSwitchedOffInTheRecordIsNotHeard) {
    {
        // The inner scope ends this record before Main is built, so the muted choice reaches the
        // program only through what saveCookies stored.
        game::Cookies record;
        record.mmuted = true;
        record.saveCookies();
    }
    main = std::make_unique<Main>(harness->stage());
    // 90 frames are 1500 ms: past the music's moment at 1000 ms, yet before the engine starts.
    harness->step(90);
    EXPECT_EQ(musicPlays(), 0);
}

TEST_F(MainTest, DeviceLanguageChoosesTheTables) {
    // The last pair is the fallback: a device set to "de" gets the English tables.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ru", ui::Language::LANG_RU}, {"fr", ui::Language::LANG_FR}, {"de", ui::Language::LANG_EN}};
    for (const auto& [device, expected] : cases) {
        SCOPED_TRACE(device);
        // Must come before the entry object is built: the language is checked right after
        // construction, with no frame stepped in between.
        platform::Capabilities::setLanguage(device);
        Main entry(harness->stage());
        EXPECT_EQ(ui::Language::currentLang, expected);
    }
}

TEST_F(MainTest, VersionStampReachesTheLogAndParsesAsWritten) {
    test_support::LogCapture log;
    // Only two of the three lines are given. The missing time stays empty instead of failing the
    // parse, and the log shows it as null.
    Version::initFromText("12\r\n2026-01-02");
    EXPECT_EQ(Version::BUILD, 12u);
    EXPECT_EQ(Version::CREATION_DATE, "2026-01-02");
    EXPECT_FALSE(Version::CREATION_TIME);
    EXPECT_EQ(log.count("TIME: null"), 1u);
    // A build line that is not a number gives 0; it neither throws nor keeps the 12 from the call
    // before. The lines after it are still read.
    Version::initFromText("not a number\r\nd\r\nt");
    EXPECT_EQ(Version::BUILD, 0u);
    EXPECT_EQ(Version::CREATION_TIME, "t");
    EXPECT_EQ(log.count("BUILD: 12"), 1u);
}

TEST_F(MainTest, RootBuildsAtlasesFontWorldAndUiBeforeThePreloaderGoes) {
    main = std::make_unique<Main>(harness->stage());
    // Exactly 2000 ms: the engine exists, but its context event is still to come, so a listener
    // added now is in time to see it.
    harness->step(120);
    ASSERT_TRUE(EngineRoot::ENGINE);
    // Runs after the root's own context handlers: everything must exist.
    bool checked = false;
    auto probe = EngineRoot::ENGINE->stage3D().addEventListener(
        platform::NativeEvent::CONTEXT3D_CREATE,
        [&](platform::NativeEvent&) {
            // Set before the checks because a failing ASSERT_NE leaves only this lambda. The test
            // can then tell a failed check from an event that never came.
            checked = true;
            EXPECT_TRUE(game::AtlasTextures::built());
            EXPECT_NE(engine::TextField::getBitmapFont("gothic"), nullptr);
            EXPECT_EQ(game::Space::INSTANCE->w, 320u);
            ASSERT_NE(ui::UI::INSTANCE, nullptr);
            EXPECT_NE(ui::TitleMenu::INSTANCE, nullptr);
            EXPECT_FALSE(std::isnan(game::ReferenceSizes::current().textButtonHeight));
            EXPECT_FALSE(EngineRoot::preloader());
        },
        -1);
    harness->step(2);
    EXPECT_TRUE(checked);
    // While a root exists, both init and a direct construction throw instead of replacing it. The
    // cast only discards the result of init.
    EXPECT_THROW(static_cast<void>(EngineRoot::init(harness->stage())), engine::Error);
    EXPECT_THROW(EngineRoot root, engine::Error);
}

TEST_F(MainTest, UiLayersInOrderAndTheGameStepOrder) {
    main = std::make_unique<Main>(harness->stage());
    // 120 frames reach the engine's start and two more bring the context, so the UI root exists
    // and can be dereferenced.
    harness->step(122);
    ui::UI& root = *ui::UI::INSTANCE;
    // The screens that wait off the tree (credits, options, the pack list and
    // level select) leave the others in their order.
    EXPECT_NE(dynamic_cast<ui::Background*>(root.layer(0).get()), nullptr);
    // A dynamic_cast to the wrong type gives null, so each line ties one layer index to one
    // concrete class. layer() also reaches screens that are not on the display list at the moment.
    EXPECT_NE(dynamic_cast<game::SpaceRenderer*>(root.layer(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<game::Optics*>(root.layer(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<game::Controllers*>(root.layer(3).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::Tutorial*>(root.layer(4).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::TopMenuGameplay*>(root.layer(5).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::TitleMenu*>(root.layer(6).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::LevelSelectMenu*>(root.layer(7).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::LevelPacksList*>(root.layer(8).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::About*>(root.layer(9).get()), nullptr);
    EXPECT_NE(dynamic_cast<ui::Options*>(root.layer(10).get()), nullptr);
    // Each child is mapped back to its layer index, and the indices must rise strictly. Gaps are
    // allowed: 0, 1, 2, 3, 6 passes, while 0, 2, 1 fails. A child that is no layer keeps -1 and
    // fails even in first place, since -1 is not greater than the initial -1.
    int previous = -1;
    for (int c = 0; c < root.numChildren(); ++c) {
        int index = -1;
        for (std::size_t i = 0; i < ui::UI::LAYER_COUNT; ++i)
            if (root.layer(i) == root.getChildAt(c)) index = static_cast<int>(i);
        SCOPED_TRACE(c);
        EXPECT_GT(index, previous);
        previous = index;
    }
    // The rising order alone would accept a missing layer, so the lowest four are also pinned to
    // their exact places on the display list.
    EXPECT_EQ(root.getChildAt(0), root.layer(0));
    EXPECT_EQ(root.getChildAt(1), root.layer(1));
    EXPECT_EQ(root.getChildAt(2), root.layer(2));
    EXPECT_EQ(root.getChildAt(3), root.layer(3));
    EXPECT_EQ(game::GameServices::screens(), &root);
    std::vector<std::string> steps;
    // The probe receives the name of each part as the root steps it. One frame must give these
    // four names once each, in this order; a repeated, missing or swapped step makes the vectors
    // differ.
    root.setStepProbe([&](const char* step) { steps.emplace_back(step); });
    harness->step(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"Controllers", "Optics", "Space", "SpaceRenderer"}));
    EXPECT_THROW(ui::UI second, engine::Error);
}

// A tap of the mouse (one finger) at the centre of a display object.
void tapOn(test_support::PlatformHarness& harness, const engine::DisplayObject& target) {
    // Bounds are taken in the stage's coordinates, as the injected mouse position needs, not in
    // those of the target's parent. A button from x = 100 with width 40 is pressed at 120.
    const platform::Rectangle bounds = target.getBounds(target.stage());
    const double x = bounds.x + bounds.width / 2;
    const double y = bounds.y + bounds.height / 2;
    platform::EventInjector::pushMouseButton(true, x, y);
    // The button stays down for three frames before the release, and the release gets a frame of
    // its own, so the whole tap has been handled when this returns. The position is not measured
    // again in between.
    harness.step(3);
    platform::EventInjector::pushMouseButton(false, x, y);
    harness.step(1);
}

TEST_F(MainTest, PlayingFieldKeepsItsLayerOrderAroundTheInGameMenu) {
    main = std::make_unique<Main>(harness->stage());
    // About 6.7 s, well past the engine's start, so that the title menu is up before the first
    // tap.
    harness->step(400);
    ui::UI& root = *ui::UI::INSTANCE;
    // The playing field's layers (views, handles, tutorial, bar) on the
    // display list, bottom to top; screens may lie between them.
    const auto fieldOrder = [&root] {
        std::vector<std::string> names;
        // The display list is the outer loop, so names come out in the order they are drawn. With
        // the layer index outside, the result would follow the index order whatever the display
        // list held, and a swapped pair would go unnoticed.
        for (int c = 0; c < root.numChildren(); ++c) {
            for (std::size_t i = ui::UI::FIRST_FIELD_LAYER; i <= ui::UI::LAST_FIELD_LAYER; ++i)
                if (root.layer(i) == root.getChildAt(c)) names.emplace_back(ui::UI::LAYER_NAMES[i]);
        }
        return names;
    };
    ASSERT_TRUE(ui::TitleMenu::INSTANCE->playButton);
    tapOn(*harness, *ui::TitleMenu::INSTANCE->playButton);
    harness->step(120);
    // The assertion must stop the test here, because front() on an empty vector is undefined. The
    // same holds for the level buttons below.
    ASSERT_FALSE(ui::LevelPacksList::INSTANCE->buttons().empty());
    tapOn(*harness, *ui::LevelPacksList::INSTANCE->buttons().front());
    harness->step(120);
    ASSERT_FALSE(ui::LevelSelectMenu::INSTANCE->buttons().empty());
    tapOn(*harness, *ui::LevelSelectMenu::INSTANCE->buttons().front());
    harness->step(150);  // the level is loaded, the guide and the speech box are in
    // Confirms that the three taps really led through the menus into the first level; without it
    // the order below could be read on some other screen.
    ASSERT_EQ(game::LevelMan::INSTANCE->currentLevelIDAbs, 0);
    // Read before the menu opens, so a wrong order in the level can be told from one caused by
    // opening and closing the menu.
    const std::vector<std::string> inLevel = fieldOrder();
    tapOn(*harness, *ui::TopMenuGameplay::INSTANCE->menuBtn());
    harness->step(150);
    ASSERT_TRUE(ui::TitleMenu::INSTANCE->backButton);
    tapOn(*harness, *ui::TitleMenu::INSTANCE->backButton);
    harness->step(150);  // the tutorial is back 600 ms after BACK
    const std::vector<std::string> expected = {"Optics", "Controllers", "Tutorial", "TopMenuGameplay"};
    EXPECT_EQ(inLevel, expected);
    EXPECT_EQ(fieldOrder(), expected);
}

TEST_F(MainTest, DeactivateStopsTheEngineAndActivateResumesIt) {
    main = std::make_unique<Main>(harness->stage());
    platform::EventInjector::pushWindowChange(platform::EventInjector::WindowChange::FocusLost);
    // Losing the focus before there is an engine must be harmless, and must not keep the engine
    // from starting later: 1 + 121 frames go past the 2000 ms mark.
    harness->step(1);  // before 2000 ms: nothing to stop
    platform::EventInjector::pushWindowChange(platform::EventInjector::WindowChange::FocusGained);
    harness->step(121);
    ASSERT_TRUE(EngineRoot::ENGINE);
    EXPECT_TRUE(EngineRoot::ENGINE->isStarted());
    // The second pair uses minimize and restore instead of focus, now with a running engine. Each
    // change takes effect in the frame stepped after it.
    platform::EventInjector::pushWindowChange(platform::EventInjector::WindowChange::Minimized);
    harness->step(1);
    EXPECT_FALSE(EngineRoot::ENGINE->isStarted());
    platform::EventInjector::pushWindowChange(platform::EventInjector::WindowChange::Restored);
    harness->step(1);
    EXPECT_TRUE(EngineRoot::ENGINE->isStarted());
}

TEST_F(MainTest, ClosingTheWindowSavesTheRecord) {
    main = std::make_unique<Main>(harness->stage());
    harness->step(2);
    // Changes only the live record; the test makes no save call of its own, so the later read
    // succeeds only if quitting stored it.
    game::Cookies::INSTANCE->setLevelPassed(3, 4);
    platform::EventInjector::pushQuit();
    harness->step(1);
    main.reset();
    // A new record, made after the entry object is gone, shows what was stored rather than what
    // was still in memory.
    game::Cookies reread;
    EXPECT_TRUE(reread.isLevelPassed(3, 4));
}

// The display or the window taken away ends the run as closing the window
// does: the record is saved, and the engine goes with the entry object.
TEST_F(MainTest, LosingTheDisplaySavesTheRecordAsClosingTheWindowDoes) {
    using platform::DisplayLoss;
    // The two ways to lose the display: one request that fails, and the whole connection breaking.
    const DisplayLoss losses[] = {
        DisplayLoss::requestFailed({5, DisplayLoss::BAD_DRAWABLE, 130, 3, "BadDrawable"}, 5, 0),
        DisplayLoss::connectionBroken(":0"),
    };
    for (const DisplayLoss& loss : losses) {
        SCOPED_TRACE(loss.message());
        // True from the second round on. Comparing addresses works only because the loop variable
        // is a reference; a copy would never have the address of the first element.
        if (&loss != &losses[0]) {
            // A stage that lost its display is done: a new one, a new record folder.
            harness.reset();
            harness = std::make_unique<test_support::PlatformHarness>(
                test_support::PlatformHarness::Options{.width = 320, .height = 240});
            platform::Audio::setBackend(audio);
        }
        main = std::make_unique<Main>(harness->stage());
        harness->step(125);  // past the engine's start (2000 ms)
        ASSERT_NE(EngineRoot::ENGINE, nullptr);
        game::Cookies::INSTANCE->setLevelPassed(2, 7);
        harness->stage().displayLost(loss);
        // step returns false once the run has ended, which here must happen in the first frame
        // after the loss.
        EXPECT_FALSE(harness->step(1));
        main.reset();
        EXPECT_EQ(EngineRoot::ENGINE, nullptr);
        game::Cookies reread;
        EXPECT_TRUE(reread.isLevelPassed(2, 7));
    }
}

}  // namespace
