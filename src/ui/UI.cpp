/*
 * Builds the stack of layers once the container reaches the stage, drives the game from the frame
 * event, and passes calls from the world and the menus on to the screens. The constructor only
 * waits for the stage; init() then registers the services before it builds the layers, which may
 * already call them, and dispose() undoes both. Calls to a layer go through its INSTANCE pointer
 * at the moment of the call and do nothing when it is null, so callers need not know which layers
 * exist.
 */
#include "ui/UI.h"

#include "SoundMan.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "game/GameServices.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/SpaceRenderer.h"
#include "game/graphics/controllers/Controllers.h"
#include "game/graphics/optics/Optics.h"
#include "platform/Capabilities.h"
#include "platform/Log.h"
#include "ui/Language.h"
#include "ui/buttons/UnlockedLevelPackTitle.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelSelectMenu.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleMenu.h"
#include "ui/tutorial/Tutorial.h"
#include "widgets/display/StageLayer.h"

namespace ui {


namespace {

// Returns a reference to the one owning pointer, so that instance() can fill it and
// destroyInstance() can empty it.
std::shared_ptr<UI>& holder() {
    static std::shared_ptr<UI> instance;
    return instance;
}

// The case numbers must follow LAYER_NAMES, because init() adds the layers in index order and that
// order is the stacking order.
std::shared_ptr<engine::DisplayObject> makeLayer(std::size_t index) {
    switch (index) {
        case 0: return std::make_shared<Background>();
        case 1: return std::make_shared<game::SpaceRenderer>();
        case 2: return std::make_shared<game::Optics>();
        case 3: return std::make_shared<game::Controllers>();
        case 4: return std::make_shared<Tutorial>();
        case 5: return std::make_shared<TopMenuGameplay>();
        case 6: return std::make_shared<TitleMenu>();
        case 7: return std::make_shared<LevelSelectMenu>();
        case 8: return std::make_shared<LevelPacksList>();
        case 9: return std::make_shared<About>();
        case 10: return std::make_shared<Options>();
        default: return std::make_shared<engine::Sprite>();  // a layer not in this build
    }
}

}  // namespace

// The result refers to the holder itself: after destroyInstance() a kept reference reads null
// until the next call here makes a new UI.
const std::shared_ptr<UI>& UI::instance() {
    std::shared_ptr<UI>& ui = holder();
    if (!ui) ui = std::make_shared<UI>();
    return ui;
}

void UI::destroyInstance() {
    std::shared_ptr<UI>& ui = holder();
    if (!ui) return;
    ui->removeFromParent(false);
    // The holder still owns the object while dispose() runs; resetting it first could destroy the
    // UI in the middle of its own clean-up.
    ui->dispose();
    ui.reset();
}

// The layers are not built here because init() reads the stage's size, which needs the UI to be on
// a stage.
UI::UI() : SingleInstance(this, "UI") {
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

// The frame listener goes first, so no game step can run on layers that are half gone.
void UI::dispose() {
    if (mFrameListener) {
        removeEventListener(engine::Event::ENTER_FRAME, mFrameListener);
        mFrameListener.reset();
    }
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
    if (mInitialised) {
        // Both registrations are dropped only if they still point at this object, so another one
        // registered since then stays in place.
        if (game::GameServices::screens() == this) game::GameServices::clear();
        if (ScreenLinks::get() == this) ScreenLinks::set(nullptr);
    }
    // Top first: the screens go before the layers they cover.
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it) {
        // An empty slot is normal here: the UI may be disposed before init() has filled the array.
        if (*it) {
            (*it)->removeFromParent(false);
            (*it)->dispose();
            it->reset();
        }
    }
    mInitialised = false;
    engine::Sprite::dispose();
    if (INSTANCE == this) INSTANCE = nullptr;
}

// Removing the listener makes this a one-time step, so adding the UI to a stage again does not
// come back here.
void UI::onAdded() {
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    init();
}

// Needs the UI to be on a stage. The flag is set before any work, so a second call, even one made
// while the layers are being built, returns at once.
void UI::init() {
    if (mInitialised) return;
    mInitialised = true;
    // The sizes must be set before the loop below, since the layers size themselves from them as
    // they are built.
    game::ReferenceSizes::setCurrent(
        game::ReferenceSizes::forStage(stage()->stageWidth(), stage()->stageHeight(), platform::Capabilities::screenDPI()));
    // The world and the menus call upwards through these from now on; the
    // screens below may already use them while they build.
    game::GameServices::setScreens(this);
    game::GameServices::setSoundPlayer(this);
    game::GameServices::setElementLayers(this);
    ScreenLinks::set(this);
    for (std::size_t i = 0; i < LAYER_COUNT; ++i) {
        mLayers[i] = makeLayer(i);
        // The playing field's layers come and go (a level, the in-game menu,
        // BACK) in no fixed order: their slots keep them in this order.
        if (i >= FIRST_FIELD_LAYER && i <= LAST_FIELD_LAYER)
            if (auto* layer = dynamic_cast<widgets::StageLayer*>(mLayers[i].get()))
                layer->setStackSlot(static_cast<int>(i));
        addChild(mLayers[i]);
        // Index 1 is the SpaceRenderer, so the photon renderer is registered before the element
        // views, handles and menus above it are made.
        if (i == 1) game::GameServices::setPhotonRenderer(game::SpaceRenderer::INSTANCE);
    }
    mFrameListener = engine::makeListener([this] { update(); });
    addEventListener(engine::Event::ENTER_FRAME, mFrameListener);
}

// Each step is reported to the probe before its null check, so an observer sees all four names
// every frame, even when a layer or the world is absent.
void UI::update() {
    probe("Controllers");
    if (game::Controllers::INSTANCE != nullptr) game::Controllers::INSTANCE->update();
    probe("Optics");
    if (game::Optics::INSTANCE != nullptr) game::Optics::INSTANCE->update();
    probe("Space");
    if (game::Space::INSTANCE != nullptr) game::Space::INSTANCE->update();
    probe("SpaceRenderer");
    if (game::SpaceRenderer::INSTANCE != nullptr) game::SpaceRenderer::INSTANCE->update();
}

// Brings the element views and handles up to date with the new level first, then shows the in-game
// bar through the inherited link.
void UI::focus() {
    if (game::Optics::INSTANCE != nullptr) game::Optics::INSTANCE->focus();
    if (game::Controllers::INSTANCE != nullptr) game::Controllers::INSTANCE->focus();
    showTopMenuGameplay();
}

void UI::showHelp(int level) {
    if (Tutorial::INSTANCE != nullptr) Tutorial::INSTANCE->showHelp(level);
}

void UI::hideTutorial() {
    if (Tutorial::INSTANCE != nullptr) Tutorial::INSTANCE->hide();
}

void UI::showLevelPack(int count, int startID, const std::string& title) {
    if (LevelSelectMenu::INSTANCE != nullptr) LevelSelectMenu::INSTANCE->showLevelPack(count, startID, title);
}

// Each call adds a new title on top of the present children. It is not entered in mLayers, so
// layer() and the loop in dispose() do not know it.
void UI::showUnlockedLevelPackTitle(const std::string& textID) { addChild(UnlockedLevelPackTitle::create(textID)); }

void UI::showBackground(bool flag) {
    if (Background::INSTANCE != nullptr) Background::INSTANCE->show(flag);
}

void UI::hideTopMenuGameplay() {
    if (TopMenuGameplay::INSTANCE != nullptr) TopMenuGameplay::INSTANCE->hide();
}

void UI::placeTitleButtons(bool sub) {
    if (TitleMenu::INSTANCE != nullptr) TitleMenu::INSTANCE->placeButtons(sub);
}

void UI::showAbout() {
    if (About::INSTANCE != nullptr) About::INSTANCE->show();
}

std::string UI::getStringByID(const std::string& id) const { return Language::getStringByID(id); }

// The overlap argument is not passed on, so both of its values give the same result; the name is
// copied because SoundMan is handed a std::string.
void UI::playSound(std::string_view name, int minIntervalMs, bool /*overlap*/) {
    SoundMan::playSound(std::string(name), minIntervalMs);
}

void UI::hideOptics() {
    if (game::Optics::INSTANCE != nullptr) game::Optics::INSTANCE->hide();
}

void UI::hideControllers() {
    if (game::Controllers::INSTANCE != nullptr) game::Controllers::INSTANCE->hide();
}

void UI::showTutorialHelp(int level) { showHelp(level); }

void UI::showElementHandles() {
    if (game::Controllers::INSTANCE != nullptr) game::Controllers::INSTANCE->show();
}

// Same effect as hideControllers(): the menus reach the handles through this link, the world
// through the element layers interface.
void UI::hideElementHandles() {
    if (game::Controllers::INSTANCE != nullptr) game::Controllers::INSTANCE->hide();
}

void UI::resetElementHandles() {
    if (game::Controllers::INSTANCE != nullptr) game::Controllers::INSTANCE->reset();
}

void UI::navigateToURL(const std::string& url) { platform::trace("navigateToURL", url); }

}  // namespace ui
