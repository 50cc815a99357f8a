/*
 * Builds the options screen in a menu harness, taps its buttons while stepping the virtual clock,
 * and compares labels, display-list place and the save record read back from disk. Taps within a
 * test build on each other, since what a reset tap does depends on the taps before it. The waits
 * after show() and BACK let delayed work run before the next step.
 */
#include "ui/menus/options/Options.h"

#include "Cookies.h"
#include "engine/display/Stage.h"
#include "platform/SharedObject.h"
#include "support/MenuHarness.h"
#include "ui/Language.h"
#include "ui/buttons/MenuTextButton.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using test_support::MenuHarness;

// The save record as stored on disk (not the in-memory copy).
nlohmann::json storedRecord() {
    // Opened again on each call, so the result is what the disk holds at that moment. A missing
    // file gives a null value, malformed text a discarded one, as the last argument turns parse
    // exceptions off.
    std::ifstream in(platform::SharedObject::directory() / "lumiva_1.json");
    if (!in) return nlohmann::json();
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(Options, Layout) {
    struct Case {
        int width, height;
        double music, sfx, reset;
    };
    // The rows hang on the integer half of the height: a tenth of the height above it, on it, and
    // a quarter below it. For 768 that is 384 - 76.8 = 307.2, 384 and 576; for 191 the half is 95,
    // not 95.5, so the odd height pins the truncation.
    for (const Case& c : {Case{1024, 768, 307.2, 384, 576}, Case{256, 191, 95 - 19.1, 95, 95 + 47.75}}) {
        SCOPED_TRACE(c.height);
        MenuHarness h(MenuHarness::Options{c.width, c.height});
        auto options = h.addOptions();
        EXPECT_EQ(options->parent(), nullptr);  // built, then off the display list
        options->show();
        EXPECT_EQ(options->parent(), &h.root());
        h.engine().step(31);
        EXPECT_NEAR(options->musicToggle()->y(), c.music, 1e-9);
        EXPECT_NEAR(options->sfxToggle()->y(), c.sfx, 1e-9);
        EXPECT_NEAR(options->resetProgress()->y(), c.reset, 1e-9);
        const auto& back = options->backButton();
        EXPECT_NEAR(back->y(), c.height - 1.1 * back->height(), 1e-9);
        for (const auto* b : {options->musicToggle().get(), options->sfxToggle().get(),
                              options->resetProgress().get(), back.get()}) {
            EXPECT_DOUBLE_EQ(b->x(), c.width / 2.0);
            EXPECT_LE(b->height(), h.view().engine().stage().stageHeight() * 0.06 + 1e-9);
        }
        EXPECT_EQ(options->musicToggle()->text(), "MUSIC: ON");
        EXPECT_EQ(options->sfxToggle()->text(), "SOUND: ON");
        EXPECT_EQ(options->resetProgress()->text(), "RESET PROGRESS");
    }
}

// Each switch is stored before its label changes; the reset asks first,
// then resets, stores at once and reports DONE.
TEST(Options, SwitchesAndTheResetsThreeStates) {
    MenuHarness h(MenuHarness::Options{512, 384});
    auto options = h.addOptions();
    options->show();
    h.stepMs(600);

    h.tapOn(*options->musicToggle());
    EXPECT_EQ(options->musicToggle()->text(), "MUSIC: OFF");
    // The fallback is the opposite of the expected value, so a missing key fails as well.
    EXPECT_EQ(storedRecord().value("mmute", false), true);
    h.tapOn(*options->sfxToggle());
    EXPECT_EQ(options->sfxToggle()->text(), "SOUND: OFF");
    EXPECT_EQ(storedRecord().value("smute", false), true);
    h.tapOn(*options->musicToggle());
    EXPECT_EQ(options->musicToggle()->text(), "MUSIC: ON");
    EXPECT_EQ(storedRecord().value("mmute", true), false);

    h.cookies().setLevelUnlocked(0, 5);
    h.cookies().saveCookies();
    struct Step {
        const char* tap;  // "reset" or "sfx"
        const char* label;
        bool unlocked;  // level 5 of pack 0, as stored
    };
    // The sfx tap withdraws the question, so the third step asks again; only two reset taps in a
    // row clear the level.
    const Step steps[] = {
        {"reset", "ARE YOU SURE?", true},  {"sfx", "RESET PROGRESS", true}, {"reset", "ARE YOU SURE?", true},
        {"reset", "DONE!", false},         {"reset", "ARE YOU SURE?", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        h.tapOn(std::string(s.tap) == "reset" ? *options->resetProgress() : *options->sfxToggle());
        EXPECT_EQ(options->resetProgress()->text(), s.label);
        const nlohmann::json stored = storedRecord();
        ASSERT_TRUE(stored.contains("levelsUnlocked"));
        EXPECT_EQ(stored["levelsUnlocked"][0][5].get<bool>(), s.unlocked);
    }

    // French has no text for the confirmation: the English one stands in.
    ui::Language::setLang(ui::Language::LANG_FR);
    // The last step left the question open: show() has to return the button to its first state, or
    // the next tap would already give DONE!.
    options->show();
    h.stepMs(600);
    h.tapOn(*options->resetProgress());
    EXPECT_EQ(options->resetProgress()->text(), "ARE YOU SURE?");
    h.tapOn(*options->resetProgress());
    EXPECT_EQ(options->resetProgress()->text(), "DONE!");
}

TEST(Options, BackLeavesAndComesBackReset) {
    MenuHarness h;
    h.addScreens();
    auto options = h.options;
    options->show();
    h.stepMs(600);
    h.tapOn(*options->resetProgress());
    h.tapOn(*options->backButton());
    // Touches stop at once, while the screen stays attached until its leaving delay has run.
    EXPECT_FALSE(options->touchable());
    EXPECT_EQ(options->parent(), &h.root());
    h.stepMs(600);
    EXPECT_EQ(options->parent(), nullptr);
    options->show();
    EXPECT_EQ(options->resetProgress()->text(), "RESET PROGRESS");

    // Disposed with its leaving delay pending: the delay does nothing.
    h.stepMs(600);
    h.tapOn(*options->backButton());
    EXPECT_GT(options->pendingTimers(), 0u);
    // The local shared pointer keeps the screen alive after disposal, so its timer count can still
    // be read.
    options->removeFromParent(true);
    EXPECT_EQ(options->pendingTimers(), 0u);
    h.stepMs(1000);
}

}  // namespace
