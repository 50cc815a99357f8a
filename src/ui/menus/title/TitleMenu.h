#pragma once

#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <memory>
#include <vector>

namespace engine {
class TouchEvent;
}

namespace ui {

class MenuTextButton;
class TitleLogo;

// The title screen and, later, the in-game menu: the logo in the upper part
// and a column of entries (PLAY, OPTIONS, ABOUT, and BACK in the in-game
// menu). Everything is built on platform delays counted from the moment the
// screen reaches the stage: the logo after 500 ms, the entries after 3000 ms.
//
// The in-game bar turns it into the in-game menu by setting logoVisible to
// false (the title layout plus BACK in the last place; the inverted meaning
// is the bar's contract), relabelling playButton "LEVELSELECT" and calling
// show(). The entry keeps that label from then on.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once. A second construction throws "Call
// TitleMenu.INSTANCE instead of creating a new instance!". dispose() cancels
// every pending delay.
class TitleMenu : public widgets::StageLayer, public engine::SingleInstance<TitleMenu> {
public:
    // Build setting: the MOREGAMES entry exists only when true.
    static constexpr bool SHOW_MOREGAMES = false;
    static constexpr const char* MORE_GAMES_URL = "https://lumiva.game/more-games";

    static constexpr double LOGO_DELAY_MS = 500;
    static constexpr double BUTTONS_DELAY_MS = 3000;

    TitleMenu();
    void dispose() override;

    // Entry i at y = H * (base + 0.5 / n * i), base 0.55 (0.2 when sub); with
    // sub the logo leaves the screen and BACK is added, else the logo sits at
    // (0.5 W, 0.3 H) above the entries and BACK is removed.
    void placeButtons(bool sub = false);
    // The credits, the slow background, no tutorial, an empty world.
    void showAbout();
    // placeButtons(value); false adds BACK, true removes it.
    void setLogoVisible(bool value);
    void hideImmidiately();
    void show();
    void hide();
    static void navigateToMoreGames();

    // Null until 3000 ms after the screen reached the stage.
    std::shared_ptr<MenuTextButton> playButton;
    std::shared_ptr<MenuTextButton> moregamesButton;  // only with SHOW_MOREGAMES
    std::shared_ptr<MenuTextButton> optionsButton;
    std::shared_ptr<MenuTextButton> aboutButton;
    std::shared_ptr<MenuTextButton> backButton;
    std::vector<std::shared_ptr<MenuTextButton>> buttons;  // display order, BACK last

    [[nodiscard]] const std::shared_ptr<TitleLogo>& titleLogo() const { return mTitleLogo; }
    [[nodiscard]] std::size_t pendingTimers() const { return mTimers.pending(); }

private:
    void onAdded() override;
    void initLogo();
    void initButtons();
    void onButtonTouch(engine::TouchEvent& event);
    void onBack();
    void hideTitleLogo();

    std::shared_ptr<TitleLogo> mTitleLogo;
    ScreenTimers mTimers;
    engine::EventListenerPtr mButtonListener;
};

}  // namespace ui
