// Golden pictures of the menus on a small stage, seeded and on the virtual
// clock: the title screen 5 s after start, the options and the credits.
// Regenerate on purpose with `cmake --build build --target menu-goldens`
// (runs these tests with LUMIVA_UPDATE_GOLDENS=1), then look at every picture.
#include "platform/BitmapData.h"
#include "platform/ImageDecoder.h"
#include "support/MenuHarness.h"
#include "support/PixelCompare.h"
#include "ui/buttons/MenuTextButton.h"
#include "Cookies.h"
#include "game/levelpacks/LevelMan.h"
#include "ui/menus/about/About.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelSelectMenu.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using test_support::MenuHarness;

constexpr int WIDTH = 192;
constexpr int HEIGHT = 144;
constexpr int TOLERANCE = 24;          // per channel, 0..255
constexpr double MISMATCH_SHARE = 0.01;  // of the pixels may differ by more

std::filesystem::path goldenPath(const std::string& name) {
    const char* data = std::getenv("LUMIVA_TEST_DATA");
    if (data == nullptr) throw std::runtime_error("LUMIVA_TEST_DATA is not set");
    return std::filesystem::path(data) / "ui" / (name + ".png");
}

::testing::AssertionResult matchesGolden(const platform::BitmapData& frame, const std::string& name) {
    const std::filesystem::path path = goldenPath(name);
    if (std::getenv("LUMIVA_UPDATE_GOLDENS") != nullptr) {
        std::filesystem::create_directories(path.parent_path());
        if (!test_support::savePng(frame, path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "regenerated";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << "missing golden " << path
                                             << " (build the target menu-goldens to make it)";
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const platform::BitmapData golden = platform::ImageDecoder::decode(bytes, name);
    if (golden.width() != frame.width() || golden.height() != frame.height())
        return ::testing::AssertionFailure() << name << ": golden size differs";
    int mismatches = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const std::uint32_t a = frame.getPixel32(x, y);
            const std::uint32_t b = golden.getPixel32(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                if (d > TOLERANCE || d < -TOLERANCE) {
                    ++mismatches;
                    break;
                }
            }
        }
    }
    const int allowed = static_cast<int>(MISMATCH_SHARE * frame.width() * frame.height());
    if (mismatches > allowed) {
        const std::filesystem::path actual = std::filesystem::temp_directory_path() / (name + "-actual.png");
        (void)test_support::savePng(frame, actual);
        return ::testing::AssertionFailure() << name << ": " << mismatches << " pixels differ (allowed " << allowed
                                             << "); this run's picture: " << actual;
    }
    return ::testing::AssertionSuccess();
}

// One run through the menus: the title at 5 s, OPTIONS, BACK, ABOUT.
TEST(MenuGolden, TitleOptionsAndCredits) {
    MenuHarness h(MenuHarness::Options{WIDTH, HEIGHT, 7});
    h.addScreens();
    h.stepMs(5000 - 1000.0 / 60);
    EXPECT_TRUE(matchesGolden(h.view().renderFrame(), "menu_title_5s"));

    h.tapOn(*h.title->optionsButton);
    h.stepMs(1500);
    EXPECT_TRUE(matchesGolden(h.view().renderFrame(), "menu_options"));

    h.tapOn(*h.options->backButton());
    h.stepMs(1500);
    h.tapOn(*h.title->aboutButton);
    h.stepMs(2000);
    EXPECT_TRUE(matchesGolden(h.view().renderFrame(), "menu_credits"));
}

// The level-pack list with some progress, then the level select screen of
// pack 1: levels 0-5 open, 0-2 passed, the rest locked.
TEST(MenuGolden, LevelPacksAndLevelSelect) {
    MenuHarness h(MenuHarness::Options{WIDTH, HEIGHT, 7});
    h.levels().init();
    h.cookies().resetProgress();
    for (int i = 0; i < 6; ++i) h.cookies().setLevelUnlocked(1, i);
    for (int i = 0; i < 3; ++i) h.cookies().setLevelPassed(1, i);
    for (int i = 0; i < 4; ++i) h.cookies().setLevelPassed(0, i);
    h.addBackground();
    auto list = h.addLevelPacksList();
    auto select = h.addLevelSelect();
    list->updateLevelPackTitles();
    list->show();
    h.stepMs(2000);
    EXPECT_TRUE(matchesGolden(h.view().renderFrame(), "menu_level_packs"));

    list->hide();
    h.levels().setLevelPackID(1);  // no screens registered: the test opens the screen
    select->showLevelPack(game::LevelPacks::LEVELPACK_TOTAL_LEVELS[1], game::LevelMan::firstLevelOfPack(1),
                          "THE SECOND PACK");
    h.stepMs(3500);
    EXPECT_TRUE(matchesGolden(h.view().renderFrame(), "menu_level_select"));
}

}  // namespace
