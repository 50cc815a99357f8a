#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "game/IElementLayers.h"
#include "game/IGameScreens.h"
#include "game/ISoundPlayer.h"
#include "ui/LevelFlowLinks.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// The container of every layer and screen, and the driver of the game step.
//
// On reaching the stage it sets the interface's reference sizes from the
// stage height and the screen density, then adds its eleven layers bottom to
// top (LAYER_NAMES; each builds itself inside its add), then runs the game
// step on every "enterFrame": handles, element views, one world step (which
// draws the photons once), then the photon renderer once more.
//
// It is also what the lower layers call upwards: the world's screens, sound
// and element layers (game::GameServices) and the menus' links to their
// neighbours (ScreenLinks). It registers itself in init() and unregisters in
// dispose().
//
// The element views, the handles, the tutorial and the in-game bar leave the
// display list and return while levels are played; whatever the order of
// their returns, they keep this order among each other (so the speech box and
// the guides always cover the elements, their handles and the beams, and the
// bar covers the tutorial), while a screen returns on top of everything.
//
// A layer whose class is not part of this build stays an empty sprite in its
// place, so the order of the others never changes.
//
// One instance: instance() makes it on first use; a second construction
// throws "Call UI.INSTANCE instead of creating a new instance!".
class UI : public engine::Sprite,
           public engine::SingleInstance<UI>,
           public game::IGameScreens,
           public game::ISoundPlayer,
           public game::IElementLayers,
           public LevelFlowLinks {
public:
    static constexpr std::size_t LAYER_COUNT = 11;
    static constexpr std::array<const char*, LAYER_COUNT> LAYER_NAMES = {
        "Background",      "SpaceRenderer", "Optics",          "Controllers",    "Tutorial", "TopMenuGameplay",
        "TitleMenu",       "LevelSelectMenu", "LevelPacksList", "About",          "Options"};
    // The layers of the playing field that keep their order when they return:
    // Optics, Controllers, Tutorial, TopMenuGameplay.
    static constexpr std::size_t FIRST_FIELD_LAYER = 2;
    static constexpr std::size_t LAST_FIELD_LAYER = 5;

    [[nodiscard]] static const std::shared_ptr<UI>& instance();
    // Disposes the instance and forgets it (the end of the program or a test).
    static void destroyInstance();

    UI();
    void dispose() override;

    // Reference sizes, layers, the game step (see above).
    void init();
    // The level manager has placed a level's elements in the world.
    void focus() override;

    // The layer at that stacking position (0 = bottom), as added.
    [[nodiscard]] const std::shared_ptr<engine::DisplayObject>& layer(std::size_t index) const {
        return mLayers.at(index);
    }
    // Observes each step of the game step by name ("Controllers", "Optics",
    // "Space", "SpaceRenderer"); tests use it.
    using StepProbe = std::function<void(const char* step)>;
    void setStepProbe(StepProbe probe) { mStepProbe = std::move(probe); }

    // game::IGameScreens
    void showHelp(int level) override;
    void hideTutorial() override;
    void showLevelPack(int count, int startID, const std::string& title) override;
    void showUnlockedLevelPackTitle(const std::string& textID) override;
    void showBackground(bool flag) override;
    void hideTopMenuGameplay() override;
    void placeTitleButtons(bool sub) override;
    void showAbout() override;
    [[nodiscard]] std::string getStringByID(const std::string& id) const override;

    // game::ISoundPlayer
    void playSound(std::string_view name, int minIntervalMs, bool overlap) override;

    // game::IElementLayers
    void hideOptics() override;
    void hideControllers() override;

    // IScreenLinks (the pack list and the in-game bar come from LevelFlowLinks)
    void showTutorialHelp(int level) override;
    void showElementHandles() override;
    void hideElementHandles() override;
    void resetElementHandles() override;
    void navigateToURL(const std::string& url) override;

private:
    void onAdded();
    void update();
    void probe(const char* step) const {
        if (mStepProbe) mStepProbe(step);
    }

    std::array<std::shared_ptr<engine::DisplayObject>, LAYER_COUNT> mLayers;
    engine::EventListenerPtr mAddedListener;
    engine::EventListenerPtr mFrameListener;
    StepProbe mStepProbe;
    bool mInitialised = false;
};

}  // namespace ui
