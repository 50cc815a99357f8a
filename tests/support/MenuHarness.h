#pragma once

#include "support/RecordingAudioBackend.h"
#include "support/ViewHarness.h"
#include "ui/IScreenLinks.h"

#include <memory>
#include <string>
#include <vector>

namespace game {
class Cookies;
class LevelMan;
}  // namespace game

namespace ui {
class About;
class Background;
class LevelPacksList;
class LevelSelectMenu;
class Options;
class TitleMenu;
class TopMenuGameplay;
}  // namespace ui

namespace test_support {

// The screens' later neighbours as a log: one line per call, "name@ms" or
// "name(arg)@ms", ms being the virtual clock (getTimer) at the call.
class RecordingScreenLinks : public ui::IScreenLinks {
public:
    void showLevelPacksList() override { record("showLevelPacksList"); }
    void updateLevelPackTitles() override { record("updateLevelPackTitles"); }
    void showTopMenuGameplay() override { record("showTopMenuGameplay"); }
    void showTutorialHelp(int level) override { record("showTutorialHelp(" + std::to_string(level) + ")"); }
    void hideTutorial() override { record("hideTutorial"); }
    void showElementHandles() override { record("showElementHandles"); }
    void hideElementHandles() override { record("hideElementHandles"); }
    void resetElementHandles() override { record("resetElementHandles"); }
    void navigateToURL(const std::string& url) override { record("navigateToURL(" + url + ")"); }

    std::vector<std::string> calls;
    int originMs = 0;  // times are written relative to this

private:
    void record(const std::string& line);
};

// The view harness plus what the menus need: the font "gothic" registered
// from the embedded assets, a save record in the platform's scratch store, a
// level manager, the sound manager on a recording audio back end, a language,
// and the recording screen links. The screens are made on request and added
// to the engine root in the UI root's stacking order (background, title,
// credits, options); the destructor disposes them and puts everything back.
class MenuHarness {
public:
    struct Options {
        int width = 256;
        int height = 192;
        std::uint64_t seed = 1;
        std::string language = "_en";
        bool readBack = true;  // as EngineHarness::Options
    };

    MenuHarness();
    explicit MenuHarness(const Options& options);
    ~MenuHarness();
    MenuHarness(const MenuHarness&) = delete;
    MenuHarness& operator=(const MenuHarness&) = delete;

    ViewHarness& view() { return *mView; }
    EngineHarness& engine() { return mView->engine(); }
    engine::Sprite& root() { return mView->root(); }
    game::Cookies& cookies() { return *mCookies; }
    game::LevelMan& levels() { return *mLevels; }
    RecordingScreenLinks& links() { return mLinks; }
    RecordingAudioBackend& audio() { return *mAudio; }

    std::shared_ptr<ui::Background> addBackground();
    std::shared_ptr<ui::TitleMenu> addTitle();
    std::shared_ptr<ui::About> addAbout();
    std::shared_ptr<ui::Options> addOptions();
    // All four, in the UI root's order.
    void addScreens();
    // The level flow's screens, on top of whatever is there.
    std::shared_ptr<ui::LevelPacksList> addLevelPacksList();
    std::shared_ptr<ui::LevelSelectMenu> addLevelSelect();
    std::shared_ptr<ui::TopMenuGameplay> addTopMenuGameplay();

    // A mouse drag from one stage point to another in `steps` moves, one frame each.
    void drag(double x, double y, double toX, double toY, int steps = 4);

    // Frames until at least ms milliseconds of virtual time have passed.
    void stepMs(double ms);
    // Virtual time since the harness started, ms.
    [[nodiscard]] static int nowMs();
    // A mouse press and release at a stage point, one frame each.
    void tap(double x, double y);
    // Taps the centre of a display object (its bounds on the stage).
    void tapOn(const engine::DisplayObject& object);
    // How many "click" sounds the audio back end was asked to play.
    [[nodiscard]] int clicks() const;

    std::shared_ptr<ui::Background> background;
    std::shared_ptr<ui::TitleMenu> title;
    std::shared_ptr<ui::About> about;
    std::shared_ptr<ui::Options> options;
    std::shared_ptr<ui::LevelPacksList> levelPacks;
    std::shared_ptr<ui::LevelSelectMenu> levelSelect;
    std::shared_ptr<ui::TopMenuGameplay> topMenu;

private:
    std::shared_ptr<RecordingAudioBackend> mAudio;
    std::unique_ptr<ViewHarness> mView;
    std::unique_ptr<game::Cookies> mCookies;
    std::unique_ptr<game::LevelMan> mLevels;
    RecordingScreenLinks mLinks;
    std::optional<std::string> mLanguageBefore;
};

}  // namespace test_support
