// The menus' layout on the stage shapes players use, in the three languages:
// every text rests within the stage width and no button lies over the
// publisher's logo in the bottom-right corner. Seen in play on a 768 x 1024
// window: pack names cut at both sides, BACK drawn over the logo on the
// options, credits, pack list and level select screens.
//
// The screens are built as the UI root builds them; the title's delayed
// set-up is run by moving the virtual clock and running the due timers, so
// no frame is drawn (a frame of the 2560-wide stage needs filter textures
// wider than the GPU profile allows, which another change takes care of).
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "support/MenuHarness.h"
#include "ui/Language.h"
#include "ui/buttons/LevelPackButton.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelSelectMenu.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleLogo.h"
#include "ui/menus/title/TitleMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::MenuHarness;
using ui::MenuTextButton;

constexpr double EPS = 1e-6;

// A button's rectangle at rest (every animation factor at 1) on the stage,
// with its screen at rest at the stage's origin.
platform::Rectangle resting(const MenuTextButton& b, const engine::DisplayObject& screen) {
    const platform::Point at = b.parent()->localToGlobal(platform::Point(b.x(), b.y()));
    const platform::Point origin = screen.localToGlobal(platform::Point(0, 0));
    const double w = b.tf->width() * b.targetScale();
    const double h = b.tf->height() * b.targetScale();
    return {at.x - origin.x - w / 2, at.y - origin.y - h / 2, w, h};
}

struct Shown {
    std::string name;
    platform::Rectangle rect;
};

TEST(ScreenLayout, TextsFitTheWidthAndButtonsKeepClearOfTheLogo) {
    struct Stage {
        int width, height;
    };
    for (const Stage st : {Stage{768, 1024}, Stage{600, 800}, Stage{1024, 768}, Stage{1136, 640}, Stage{2560, 1080}}) {
        for (const char* lang : {"_en", "_fr", "_ru"}) {
            SCOPED_TRACE(testing::Message() << st.width << "x" << st.height << " " << lang);
            MenuHarness h(MenuHarness::Options{st.width, st.height, 1, lang});
            h.levels().init();
            h.addScreens();
            auto packs = h.addLevelPacksList();
            auto select = h.addLevelSelect();
            auto bar = h.addTopMenuGameplay();
            platform::Clock::advanceMs(3000);  // the title's logo and entries
            platform::TimerQueue::runDue();
            ASSERT_TRUE(h.title->titleLogo());
            ASSERT_TRUE(h.title->playButton);
            const platform::Rectangle logo = h.background->corvaNel()->getBounds(&h.engine().stage());

            std::vector<Shown> shown;
            const auto add = [&shown](const std::string& name, const MenuTextButton& b,
                                      const engine::DisplayObject& screen) {
                shown.push_back({name + " \"" + b.text() + "\"", resting(b, screen)});
            };
            h.title->setLogoVisible(false);  // the in-game menu: the title's entries and BACK
            h.title->playButton->setText(ui::Language::getStringByID("LEVELSELECT"));
            for (const auto& b : h.title->buttons) add("title", *b, *h.title);
            h.title->playButton->setText(ui::Language::getStringByID("PLAY"));
            add("title", *h.title->playButton, *h.title);

            add("options", *h.options->musicToggle(), *h.options);
            add("options", *h.options->sfxToggle(), *h.options);
            add("options", *h.options->backButton(), *h.options);
            for (const char* id : {"RESETPROGRESS", "AREYOUSURE", "DONE"}) {
                h.options->resetProgress()->setText(ui::Language::getStringByID(id));
                add("options", *h.options->resetProgress(), *h.options);
            }
            add("credits", *h.about->backButton(), *h.about);
            for (const auto& b : packs->buttons()) {
                if (b->alpha() > 0) add("pack list", *b, *packs);
            }
            add("pack list", *packs->backButton(), *packs);
            for (int pack = 0; pack < game::LevelPacks::TOTAL_LEVEL_PACKS; ++pack) {
                select->setTitle(ui::Language::getStringByID("LEVELPACK_" + std::to_string(pack)));
                add("level select", *select->titleTF(), *select);
            }
            add("level select", *select->backButton(), *select);

            for (const Shown& s : shown) {
                SCOPED_TRACE(s.name);
                EXPECT_GE(s.rect.x, -EPS);
                EXPECT_LE(s.rect.right(), st.width + EPS);
                EXPECT_FALSE(s.rect.intersects(logo))
                    << "x " << s.rect.x << ".." << s.rect.right() << ", y " << s.rect.y << ".." << s.rect.bottom()
                    << " against the logo's x " << logo.x << ".." << logo.right() << ", y " << logo.y << ".."
                    << logo.bottom();
            }
            // The credits' text box and the game's title letters.
            EXPECT_GE(h.about->textField()->getBounds(h.about.get()).x, 0);
            EXPECT_LE(h.about->textField()->getBounds(h.about.get()).right(), st.width);
            const ui::TitleLogo& title = *h.title->titleLogo();
            const double letters = title.titleLogo()->width() * title.targetScale();
            EXPECT_LE(letters, st.width);

            // The in-game bar's corners are where the level tools look for them.
            const game::ReferenceSizes::BarButtons places =
                game::ReferenceSizes::current().barButtons(st.width);
            for (const auto& [button, place] :
                 {std::pair{bar->menuBtn().get(), places.menu()}, std::pair{bar->nextLevelBtn.get(), places.next()}}) {
                const double scale = game::UIButton::targetScale();
                const double size = button->bg()->width() * scale;
                EXPECT_NEAR(size, place.width, EPS);
                EXPECT_NEAR(button->x() - size / 2, place.x, EPS);
                EXPECT_NEAR(button->y() - size / 2, place.y, EPS);
            }
        }
    }
}

}  // namespace
