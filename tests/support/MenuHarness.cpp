/*
 * Builds the surroundings the menu screens need on top of a ViewHarness, then drives them with
 * injected mouse input and virtual time. The constructor installs process-wide state (audio back
 * end, bitmap font, language, sound manager, screen links), and the destructor takes it down
 * again, so harnesses must not overlap. Each screen's add method creates it, keeps it in a public
 * member for the destructor to dispose, and hangs it under the root. The gesture methods push an
 * event and step the engine, so handlers have run by the time they return. Tests then read the
 * outcome from the links' log and the recorded audio calls.
 */
#include "support/MenuHarness.h"

#include "Cookies.h"
#include "SoundMan.h"
#include "engine/display/Stage.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "game/graphics/AtlasTextures.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/EventInjector.h"
#include "ui/Language.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/levelselect/LevelSelectMenu.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleMenu.h"

#include <cmath>
#include <stdexcept>

namespace test_support {

// With originMs 500 and the clock at 750, "hideTutorial" is stored as "hideTutorial@250".
void RecordingScreenLinks::record(const std::string& line) {
    calls.push_back(line + "@" + std::to_string(platform::getTimer() - originMs));
}

namespace {

// The language stays behind: it is no view option, and the constructor applies it itself.
ViewHarness::Options viewOptions(const MenuHarness::Options& options) {
    ViewHarness::Options result;
    result.width = options.width;
    result.height = options.height;
    result.seed = options.seed;
    result.readBack = options.readBack;
    return result;
}

}  // namespace

MenuHarness::MenuHarness() : MenuHarness(Options{}) {}

// The language is saved in the initializer list, before setLang below changes it, so that the
// destructor can restore it.
MenuHarness::MenuHarness(const Options& options)
    : mAudio(std::make_shared<RecordingAudioBackend>()), mLanguageBefore(ui::Language::currentLang) {
    mView = std::make_unique<ViewHarness>(viewOptions(options));
    platform::Audio::setBackend(mAudio);
    if (!platform::Assets::has("gothic.xml")) throw std::runtime_error("MenuHarness: the embedded gothic.xml is missing");
    auto font = std::make_shared<engine::BitmapFont>(game::AtlasTextures::requireTexture("gothic"),
                                                     platform::Assets::text("gothic.xml"));
    engine::TextField::registerBitmapFont(font, "gothic");
    ui::Language::setLang(options.language);
    mCookies = std::make_unique<game::Cookies>();
    mLevels = std::make_unique<game::LevelMan>();
    ui::SoundMan::resetForTest();
    ui::SoundMan::setSwitches(&game::Cookies::musicMuted, &game::Cookies::effectsMuted);
    ui::Background::SHOW_CORVANEL = true;
    ui::ScreenLinks::set(&mLinks);
}

MenuHarness::~MenuHarness() {
    // The global link pointer refers to a member of this object, so it is cleared before anything
    // else goes, and disposing the screens cannot add to the log.
    ui::ScreenLinks::set(nullptr);
    for (engine::DisplayObject* screen : std::initializer_list<engine::DisplayObject*>{
             topMenu.get(), levelSelect.get(), levelPacks.get(), options.get(), about.get(), title.get(), background.get()}) {
        // Detached screens are not disposed with the root.
        if (screen) {
            // Removed from the root first, so that the root's own disposal does not reach the
            // screen a second time. Members for screens that were not requested are null and
            // skipped.
            screen->removeFromParent();
            screen->dispose();
        }
    }
    topMenu.reset();
    levelSelect.reset();
    levelPacks.reset();
    options.reset();
    about.reset();
    title.reset();
    background.reset();
    // The managers go after the screens that use them and roughly in the reverse of their
    // construction, with the view after the save record and levels that were created on it.
    ui::SoundMan::resetForTest();
    mLevels.reset();
    mCookies.reset();
    engine::TextField::unregisterBitmapFont("gothic");
    mView.reset();
    platform::Audio::setBackend(nullptr);
    ui::Background::SHOW_CORVANEL = true;
    // Assigned directly instead of through setLang, because the saved optional may hold no
    // language at all.
    ui::Language::currentLang = mLanguageBefore;
}

std::shared_ptr<ui::Background> MenuHarness::addBackground() {
    // As in the other add methods, call this once per harness: the member holds just the latest
    // screen, and the destructor disposes only that one.
    background = std::make_shared<ui::Background>();
    root().addChild(background);
    return background;
}

std::shared_ptr<ui::TitleMenu> MenuHarness::addTitle() {
    title = std::make_shared<ui::TitleMenu>();
    root().addChild(title);
    return title;
}

std::shared_ptr<ui::About> MenuHarness::addAbout() {
    about = std::make_shared<ui::About>();
    root().addChild(about);
    return about;
}

std::shared_ptr<ui::Options> MenuHarness::addOptions() {
    options = std::make_shared<ui::Options>();
    root().addChild(options);
    return options;
}

std::shared_ptr<ui::LevelPacksList> MenuHarness::addLevelPacksList() {
    levelPacks = std::make_shared<ui::LevelPacksList>();
    root().addChild(levelPacks);
    return levelPacks;
}

std::shared_ptr<ui::LevelSelectMenu> MenuHarness::addLevelSelect() {
    levelSelect = std::make_shared<ui::LevelSelectMenu>();
    root().addChild(levelSelect);
    return levelSelect;
}

std::shared_ptr<ui::TopMenuGameplay> MenuHarness::addTopMenuGameplay() {
    topMenu = std::make_shared<ui::TopMenuGameplay>();
    root().addChild(topMenu);
    return topMenu;
}

void MenuHarness::addScreens() {
    addBackground();
    addTitle();
    addAbout();
    addOptions();
}

void MenuHarness::stepMs(double ms) {
    // Rounds up to whole frames. At 60 frames a second, 50 ms gives 3 frames and 51 ms gives 3.06,
    // so 4. The small subtraction keeps a product such as 3.0000000000001 from costing an extra
    // frame, and 0 ms gives none.
    const int frames = static_cast<int>(std::ceil(ms * platform::Clock::FRAME_RATE / 1000.0 - 1e-9));
    engine().step(frames);
}

int MenuHarness::nowMs() { return platform::getTimer(); }

void MenuHarness::tap(double x, double y) {
    // Press and release get a frame each, so the screens see them as separate steps in time; a tap
    // costs two frames.
    platform::EventInjector::pushMouseButton(true, x, y);
    engine().step(1);
    platform::EventInjector::pushMouseButton(false, x, y);
    engine().step(1);
}

void MenuHarness::drag(double x, double y, double toX, double toY, int steps) {
    platform::EventInjector::pushMouseButton(true, x, y);
    engine().step(1);
    for (int i = 1; i <= steps; ++i) {
        // Evenly spaced points, the last on the target: from x 10 to 50 in 4 steps gives 20, 30,
        // 40, 50. The whole drag takes steps + 2 frames, and with steps 0 the pointer goes
        // straight to the release.
        platform::EventInjector::pushMouseMotion(x + (toX - x) * i / steps, y + (toY - y) * i / steps);
        engine().step(1);
    }
    platform::EventInjector::pushMouseButton(false, toX, toY);
    engine().step(1);
}

void MenuHarness::tapOn(const engine::DisplayObject& object) {
    // The bounds are taken in stage coordinates, which the injected mouse uses. Bounds of x 20 and
    // width 40 give a tap at x 40.
    const platform::Rectangle b = object.getBounds(&engine().stage());
    tap(b.x + b.width / 2, b.y + b.height / 2);
}

int MenuHarness::clicks() const {
    int count = 0;
    // Matches the start of the line, so a request refused for lack of a channel ("play click: no
    // channel") counts as well.
    for (const std::string& call : mAudio->calls())
        if (call.rfind("play click", 0) == 0) ++count;
    return count;
}

}  // namespace test_support
