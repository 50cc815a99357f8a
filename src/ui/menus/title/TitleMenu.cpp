/*
 * Runs the title screen, which doubles as the in-game menu, and sends each tapped entry on to
 * another screen. Logo and entries are created by delays after the screen reaches the stage, so
 * code that uses them must allow for their absence. placeButtons() and setLogoVisible() choose the
 * layout by moving the logo and BACK on and off the display list, while the members keep both
 * alive. A tap schedules the next screen and then calls hide(); the delays share mTimers, so
 * dispose() cancels them together.
 */
#include "ui/menus/title/TitleMenu.h"

#include "Cookies.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/Optics.h"
#include "game/levelpacks/LevelMan.h"
#include "ui/IScreenLinks.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/about/About.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/options/Options.h"
#include "ui/menus/title/TitleLogo.h"

namespace ui {

namespace {

constexpr double TITLE_BASE = 0.55;  // of the stage height: the first entry
constexpr double SUB_BASE = 0.2;
constexpr double COLUMN = 0.5;       // of the stage height, shared by the entries
constexpr double LOGO_Y = 0.3;
constexpr double BACK_INTRO = 0.01;
constexpr double HIDE_STAGGER_MS = 50;  // between the entries of show() and hide()

}  // namespace

TitleMenu::TitleMenu() : SingleInstance(this, "TitleMenu") {}

void TitleMenu::dispose() {
    // Pending delays may still call initLogo() or initButtons() on this object, so they go first.
    mTimers.cancelAll();
    for (const auto& button : buttons) {
        if (mButtonListener) button->removeEventListener(engine::TouchEvent::TOUCH, mButtonListener);
        // BACK may be off the screen; the others go with the children.
        if (!button->parent()) button->dispose();
    }
    mButtonListener.reset();
    // The sub layout detaches the logo, and then disposing the children does not reach it.
    if (mTitleLogo && !mTitleLogo->parent()) mTitleLogo->dispose();
    StageLayer::dispose();
}

void TitleMenu::onAdded() {
    mTimers.schedule(LOGO_DELAY_MS, [this] { initLogo(); });
    // Until this fires, buttons is empty and the loops in show() and hide() have nothing to do.
    mTimers.schedule(BUTTONS_DELAY_MS, [this] { initButtons(); });
}

void TitleMenu::initLogo() {
    mTitleLogo = std::make_shared<TitleLogo>();
    addChild(mTitleLogo);
}

void TitleMenu::initButtons() {
    const double limit = game::ReferenceSizes::current().textButtonHeight;
    // Moves the later entries back by one: OPTIONS and ABOUT get 2 and 3, or 3 and 4 when
    // MOREGAMES takes the 2.
    const double more = SHOW_MOREGAMES ? 1 : 0;
    playButton = MenuTextButton::create("PLAY", 1, limit);
    if (SHOW_MOREGAMES) moregamesButton = MenuTextButton::create("MOREGAMES", 2, limit);
    optionsButton = MenuTextButton::create("OPTIONS", 2 + more, limit);
    aboutButton = MenuTextButton::create("ABOUT", 3 + more, limit);
    backButton = MenuTextButton::create("BACK", BACK_INTRO, limit);

    buttons.clear();
    buttons.push_back(playButton);
    if (moregamesButton) buttons.push_back(moregamesButton);
    buttons.push_back(optionsButton);
    buttons.push_back(aboutButton);
    buttons.push_back(backButton);

    // One listener serves all entries; onButtonTouch() tells them apart by the event's current
    // target.
    mButtonListener = engine::makeListener([this](engine::TouchEvent& event) { onButtonTouch(event); });
    for (const auto& button : buttons) {
        addChild(button);
        button->addEventListener(engine::TouchEvent::TOUCH, mButtonListener);
    }
    // Takes BACK off the display list again. It was added in the loop like the rest and stays in
    // buttons, so it still counts in the spacing.
    placeButtons(false);
    backButton->setVisible(false);
}

void TitleMenu::placeButtons(bool sub) {
    engine::Stage* s = stage();
    if (s == nullptr) return;
    const double stageHeight = s->stageHeight();
    const double stageWidth = s->stageWidth();
    const double n = static_cast<double>(buttons.size());
    const double base = sub ? SUB_BASE : TITLE_BASE;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // BACK has its slot even while it is off the screen. Four entries are 0.125 of the height
        // apart: on a 768-high stage the title layout gives 422.4, 518.4, 614.4 and 710.4, the
        // last for BACK.
        buttons[i]->setY(stageHeight * (base + (COLUMN / n) * static_cast<double>(i)));
    }
    if (mTitleLogo) {
        if (sub) {
            // Only detached, not disposed: the title layout adds the same logo again.
            removeChild(mTitleLogo.get());
        } else {
            mTitleLogo->setX(stageWidth * 0.5);
            mTitleLogo->setY(stageHeight * LOGO_Y);
            addChild(mTitleLogo);
        }
    }
    if (backButton) {
        if (sub) addChild(backButton);
        else removeChild(backButton.get());
    }
}

void TitleMenu::setLogoVisible(bool value) {
    // Has to run first, because it sets BACK the opposite way: placeButtons(false) removes BACK
    // and the lines below add it, and with true it is the reverse.
    placeButtons(value);
    if (!backButton) return;
    if (!value) addChild(backButton);
    else removeChild(backButton.get());
}

void TitleMenu::onButtonTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    // The button the listener hangs on, whichever part of it was touched.
    const engine::EventDispatcher* entry = event.currentTarget();
    if (entry == playButton.get()) {
        mTimers.schedule(600, [] {
            if (IScreenLinks* l = ScreenLinks::get()) l->showLevelPacksList();
        });
        // Scheduled second but due 50 ms earlier, so the titles are up to date when the list
        // opens.
        mTimers.schedule(550, [] {
            if (IScreenLinks* l = ScreenLinks::get()) l->updateLevelPackTitles();
        });
        if (Background::INSTANCE) Background::INSTANCE->show(false);
        hide();
    } else if (moregamesButton && entry == moregamesButton.get()) {
        // The one entry that leaves the menu open.
        mTimers.schedule(300, [] { navigateToMoreGames(); });
    } else if (entry == optionsButton.get()) {
        // With four entries the last one starts hiding after 150 ms, well before the next screen
        // opens.
        mTimers.schedule(500, [] {
            if (Options::INSTANCE) Options::INSTANCE->show();
        });
        hide();
    } else if (entry == aboutButton.get()) {
        // Straight to the credits: the world and the tutorial stay as they are.
        mTimers.schedule(500, [] {
            if (About::INSTANCE) About::INSTANCE->show();
        });
        hide();
    } else if (entry == backButton.get()) {
        onBack();
    } else {
        // A target that is none of the entries must not set the background moving.
        return;
    }
    if (Background::INSTANCE) Background::INSTANCE->animate(true);
}

// Back into the running level: the bar, the dimmed background, the views and
// handles, the tutorial's help on its own levels, and the emitters again.
void TitleMenu::onBack() {
    mTimers.schedule(500, [] {
        if (IScreenLinks* l = ScreenLinks::get()) l->showTopMenuGameplay();
    });
    if (Background::INSTANCE) Background::INSTANCE->hide();
    mTimers.schedule(600, [] {
        if (game::Optics::INSTANCE) game::Optics::INSTANCE->show();
    });
    mTimers.schedule(600, [] {
        if (IScreenLinks* l = ScreenLinks::get()) l->showElementHandles();
    });
    const game::LevelMan* levels = game::LevelMan::INSTANCE;
    // Read now and copied into the delay below, so a level change within the 600 ms does not alter
    // which help is shown. Without a level manager it is 0 and tutorialHelps is false.
    const int level = levels ? levels->currentLevelIDAbs : 0;
    const bool skipped = game::Cookies::INSTANCE && game::Cookies::INSTANCE->skipTutorial;
    // Only pack 0 has help. A missing save record counts as not skipped.
    const bool tutorialHelps = levels && levels->levelPackID() == 0 && !skipped;
    if (tutorialHelps) {
        mTimers.schedule(600, [level] {
            if (IScreenLinks* l = ScreenLinks::get()) l->showTutorialHelp(level);
        });
    }
    // The tutorial re-ignites the level it helps with (level 0 waits for the
    // player to read it). Without the tutorial nobody else would, and a
    // skipped level 0 could not be won, so ignite it here too.
    if (level >= 1 || !tutorialHelps) {
        // Level 0 with help is left alone; level 0 with the tutorial skipped, and level 2 with or
        // without help, are ignited.
        mTimers.schedule(600, [] {
            if (game::Space::INSTANCE) game::Space::INSTANCE->ignite();
        });
    }
    hide();
}

void TitleMenu::hide() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Held weakly, so a button destroyed before its turn is passed over.
        std::weak_ptr<MenuTextButton> button = buttons[i];
        mTimers.schedule(static_cast<double>(i) * HIDE_STAGGER_MS, [button] {
            if (auto b = button.lock()) b->hide();
        });
    }
    // In the sub layout the logo is off the display list and is left as it is.
    if (mTitleLogo && mTitleLogo->parent()) mTitleLogo->hide();
    // Takes effect at once, while the entries are still leaving one by one, so no second entry can
    // be tapped meanwhile.
    setTouchable(false);
}

void TitleMenu::show() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        std::weak_ptr<MenuTextButton> button = buttons[i];
        // Same stagger as in hide(): entry 0 at once, entry 3 after 150 ms.
        mTimers.schedule(static_cast<double>(i) * HIDE_STAGGER_MS, [button] {
            if (auto b = button.lock()) b->show();
        });
    }
    if (mTitleLogo && mTitleLogo->parent()) mTitleLogo->show();
    setVisible(true);
    setTouchable(true);
    if (Background::INSTANCE) Background::INSTANCE->show(false);
}

void TitleMenu::hideImmidiately() {
    for (const auto& button : buttons) button->hide();
    // Hides the screen as a whole, logo included, without waiting for the stagger; show() makes it
    // visible again.
    setVisible(false);
}

// Goes further than the ABOUT entry, which leaves tutorial and world untouched: this one also
// hides the tutorial and resets Space. It does not hide the menu itself.
void TitleMenu::showAbout() {
    if (About::INSTANCE) About::INSTANCE->show();
    if (Background::INSTANCE) Background::INSTANCE->show(true);
    if (IScreenLinks* l = ScreenLinks::get()) l->hideTutorial();
    if (game::Space::INSTANCE) game::Space::INSTANCE->reset();
}

void TitleMenu::hideTitleLogo() {
    if (mTitleLogo) mTitleLogo->setVisible(false);
}

void TitleMenu::navigateToMoreGames() {
    // Needs no instance, so the delay that calls it captures nothing; without screen links no page
    // is opened.
    if (IScreenLinks* l = ScreenLinks::get()) l->navigateToURL(MORE_GAMES_URL);
}

}  // namespace ui
