/*
 * Builds the seven menu screens through the harness, then tries to construct each one again and
 * expects an engine::Error with that screen's exact text. After each attempt the class's INSTANCE
 * pointer is compared with the object the harness holds, so a failed construction may neither
 * replace nor clear it.
 */
#include "engine/errors/Error.h"
#include "support/MenuHarness.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelSelectMenu.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each screen exists once; a second construction fails with its own message
// and leaves the first in place.
TEST(ScreenSingletons, SecondConstructionFails) {
    test_support::MenuHarness h;
    // The screens have to exist before the table below is filled, because its last column copies
    // the harness's pointers at that moment.
    h.addScreens();
    h.addLevelPacksList();
    h.addLevelSelect();
    h.addTopMenuGameplay();
    struct Case {
        // Both functions are stored unrun: the construction has to happen inside the loop's try
        // block, and INSTANCE has to be read after it. Pointers become const void* so that one
        // table can hold seven classes.
        std::function<void()> construct;
        const char* message;
        std::function<const void*()> instance;
        const void* first;
    };
    const Case cases[] = {
        {[] { (void)std::make_shared<ui::Background>(); }, "titlebackround instance already exists!",
         [] { return static_cast<const void*>(ui::Background::INSTANCE); }, h.background.get()},
        {[] { (void)std::make_shared<ui::TitleMenu>(); }, "Call TitleMenu.INSTANCE instead of creating a new instance!",
         [] { return static_cast<const void*>(ui::TitleMenu::INSTANCE); }, h.title.get()},
        {[] { (void)std::make_shared<ui::Options>(); }, "Call Options.INSTANCE instead of creating a new instance!",
         [] { return static_cast<const void*>(ui::Options::INSTANCE); }, h.options.get()},
        {[] { (void)std::make_shared<ui::About>(); }, "Call About.INSTANCE instead of creating a new instance!",
         [] { return static_cast<const void*>(ui::About::INSTANCE); }, h.about.get()},
        {[] { (void)std::make_shared<ui::LevelPacksList>(); },
         "Call LevelPacksList.INSTANCE instead of creating a new instance!",
         [] { return static_cast<const void*>(ui::LevelPacksList::INSTANCE); }, h.levelPacks.get()},
        {[] { (void)std::make_shared<ui::LevelSelectMenu>(); },
         "Call LevelSelectMenu.INSTANCE instead of creating a new instance!",
         [] { return static_cast<const void*>(ui::LevelSelectMenu::INSTANCE); }, h.levelSelect.get()},
        {[] { (void)std::make_shared<ui::TopMenuGameplay>(); },
         "Call TopMenuGameplay.INSTANCE instead of creating a new instance!",
         [] { return static_cast<const void*>(ui::TopMenuGameplay::INSTANCE); }, h.topMenu.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.construct();
            // Reached only when the constructor did not throw; the failure is recorded and the
            // loop goes on to the remaining screens.
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(c.instance(), c.first);
    }
}

}  // namespace
