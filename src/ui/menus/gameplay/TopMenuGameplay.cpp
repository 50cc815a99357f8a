/*
 * Turns the world's ready and not-ready reports into a countdown and an offered next-level button,
 * and leads back to the title through the menu button. onAdded builds the buttons, the
 * subscriptions and the timer, then takes the bar off its parent until show(). The countdown has
 * no state variable of its own: the timer's running state and the next-level button's hidden state
 * stand for it. A tap on the offered button goes through recordWin and the save to the loading of
 * the next level. show() and hide() share a single slide, held weakly in mMoveTween.
 */
#include "ui/menus/gameplay/TopMenuGameplay.h"

#include "Cookies.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/Space.h"
#include "game/SpaceEvent.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/graphics/optics/Optics.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Log.h"
#include "platform/NativeEvent.h"
#include "platform/Timer.h"
#include "ui/IScreenLinks.h"
#include "ui/Language.h"
#include "ui/buttons/ClockButton.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/title/TitleMenu.h"

#include <exception>

namespace ui {

namespace {

// Negative, so the bar waits above the stage's top edge: a bar 80 high gets mHiddenY = -200.
constexpr double HIDDEN_IN_HEIGHTS = -2.5;

}  // namespace

TopMenuGameplay::TopMenuGameplay() : SingleInstance(this, "TopMenuGameplay") {}

TopMenuGameplay::~TopMenuGameplay() {
    // The world's listeners capture a bare this, so they must be gone before the bar is. After
    // dispose() this finds both pointers empty and removes nothing.
    toggleCounting(false);
}

void TopMenuGameplay::dispose() {
    toggleCounting(false);
    mTimers.cancelAll();
    if (mReadyTimer) {
        mReadyTimer->stop();
        if (mTickListener) mReadyTimer->removeEventListener(platform::NativeEvent::TIMER, mTickListener);
    }
    mTickListener.reset();
    // A running hide() has a completion callback with a bare this; taking the tween out of the
    // juggler keeps it from firing on a disposed bar.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    if (nextLevelBtn && mNextListener) nextLevelBtn->removeEventListener(engine::TouchEvent::TOUCH, mNextListener);
    if (mMenuBtn && mMenuListener) mMenuBtn->removeEventListener(engine::TouchEvent::TOUCH, mMenuListener);
    mNextListener.reset();
    mMenuListener.reset();
    StageLayer::dispose();
}

void TopMenuGameplay::onAdded() {
    nextLevelBtn = std::make_shared<game::UIButton>("nextLevelButton0000", "buttonBG0000");
    mWaitBtn = std::make_shared<ClockButton>();
    mMenuBtn = std::make_shared<game::UIButton>("menuButton0000", "buttonBG0000");
    addChild(nextLevelBtn);
    addChild(mWaitBtn);
    addChild(mMenuBtn);

    using Corner = game::ReferenceSizes::BarCorner;
    // The sizes that place the two right-hand items are read before hideImmidiately() collapses
    // them; measured afterwards, the centre would come out wrong.
    const double W = stage()->stageWidth();
    const platform::Point next =
        game::ReferenceSizes::barButtonCentre(Corner::TopRight, W, nextLevelBtn->width(), nextLevelBtn->height());
    nextLevelBtn->setX(next.x);
    nextLevelBtn->setY(next.y);
    mWaitBtn->setX(nextLevelBtn->x());
    mWaitBtn->setY(nextLevelBtn->y());
    nextLevelBtn->hideImmidiately();
    mWaitBtn->hideImmidiately();
    const platform::Point menu =
        game::ReferenceSizes::barButtonCentre(Corner::TopLeft, W, mMenuBtn->width(), mMenuBtn->height());
    mMenuBtn->setX(menu.x);
    mMenuBtn->setY(menu.y);

    // Subscribes before mReadyTimer exists, so startCounting and stopCounting both test the timer
    // for null.
    toggleCounting(true);

    mNextListener = engine::makeListener([this](engine::TouchEvent& event) { nextLevelTap(event); });
    nextLevelBtn->addEventListener(engine::TouchEvent::TOUCH, mNextListener);
    mMenuListener = engine::makeListener([this](engine::TouchEvent& event) { menuTap(event); });
    mMenuBtn->addEventListener(engine::TouchEvent::TOUCH, mMenuListener);
    // The hourglass shares the next-level button's place and was added after it, so it must not
    // take the taps meant for the button.
    mWaitBtn->setTouchable(false);

    mReadyTimer = std::make_unique<platform::Timer>(READY_TIMEOUT, 0);
    mTickListener = mReadyTimer->addEventListener(platform::NativeEvent::TIMER,
                                                  [this](platform::NativeEvent&) { showNextLevelButton(); });

    mShownY = 0;
    // Only the menu button has a size now: the other two are collapsed.
    mHiddenY = static_cast<int>(HIDDEN_IN_HEIGHTS * height());
    // Has to come last: it moves the bar to mHiddenY, which is computed just above, and removes it
    // from its parent.
    hideImmidiately();
}

// Switching on twice subscribes once, as mReadyListener marks the subscription. With no Space yet,
// switching on does nothing and has to be repeated later. Switching off clears both pointers even
// when the Space is gone, so a later switch-on can subscribe again.
void TopMenuGameplay::toggleCounting(bool on) {
    game::Space* space = game::Space::INSTANCE;
    if (on) {
        if (space == nullptr || mReadyListener) return;
        mReadyListener = space->addEventListener(game::SpaceEvent::ALL_RECEIVERS_READY,
                                                 [this](platform::NativeEvent&) { startCounting(); });
        mNotReadyListener = space->addEventListener(game::SpaceEvent::RECEIVERS_NOT_READY,
                                                    [this](platform::NativeEvent&) { stopCounting(); });
        return;
    }
    if (space != nullptr) {
        if (mReadyListener) space->removeEventListener(game::SpaceEvent::ALL_RECEIVERS_READY, mReadyListener);
        if (mNotReadyListener) space->removeEventListener(game::SpaceEvent::RECEIVERS_NOT_READY, mNotReadyListener);
    }
    mReadyListener.reset();
    mNotReadyListener.reset();
}

// Ready reports keep arriving while the world stays ready. A running timer or a next-level button
// already on offer makes them do nothing, so the countdown is neither restarted nor run again
// behind the offer.
void TopMenuGameplay::startCounting() {
    if (!mReadyTimer || mReadyTimer->running() || !nextLevelBtn->hidden()) return;
    mReadyTimer->reset();
    mReadyTimer->start();
    mWaitBtn->show(true);
    nextLevelBtn->hide();
}

void TopMenuGameplay::showNextLevelButton() {
    mWaitBtn->hide();
    if (nextLevelBtn->hidden()) {
        nextLevelBtn->show(true);
        nextLevelBtn->blink();
    }
    // Stopped by hand so that one countdown gives one offer. The next startCounting() resets the
    // timer before starting it.
    mReadyTimer->stop();
}

void TopMenuGameplay::stopCounting() {
    if (mReadyTimer) {
        mReadyTimer->stop();
        mReadyTimer->reset();
    }
    if (mWaitBtn) mWaitBtn->hide();
    if (nextLevelBtn) nextLevelBtn->hide();
}

// The cast drops the fraction, so the count grows by one every four levels: outside pack 0, level
// 3 gives int(2.75) = 2 and level 8 gives 4.
int TopMenuGameplay::unlockCount(int pack, int level) { return pack == 0 ? 2 : static_cast<int>(level * 0.25 + 2); }

// A win of level 5 in pack 1 has k = int(3.25) = 3 and opens entries 5, 6 and 7; in a row of six
// entries only 5 is set. Negative indices are refused before the casts to size_t, which would turn
// them into huge values.
void TopMenuGameplay::recordWin(int pack, int level) {
    game::Cookies* cookies = game::Cookies::INSTANCE;
    if (cookies == nullptr || pack < 0 || level < 0) return;
    const auto p = static_cast<std::size_t>(pack);
    if (p < cookies->levelsUnlocked.size()) {
        std::vector<bool>& row = cookies->levelsUnlocked[p];
        const int k = unlockCount(pack, level);
        // Only entries the pack has: never past its last level, never into another pack.
        for (int i = level; i < level + k; ++i) {
            if (static_cast<std::size_t>(i) < row.size()) row[static_cast<std::size_t>(i)] = true;
        }
    }
    cookies->setLevelPassed(p, static_cast<std::size_t>(level));
}

void TopMenuGameplay::nextLevelTap(engine::TouchEvent& event) {
    if (!event.getTouch(nextLevelBtn.get(), engine::TouchPhase::ENDED)) return;
    game::LevelMan* levels = game::LevelMan::INSTANCE;
    if (levels == nullptr) return;
    recordWin(levels->levelPackID(), levels->currentLevelID);
    // Written before the next level loads; a failed write is logged by the record.
    if (game::Cookies::INSTANCE) game::Cookies::INSTANCE->saveCookies();
    // A level that fails to load is logged and the current one stays in play; the exception must
    // not escape into the event dispatch.
    try {
        levels->loadNextLevel();
    } catch (const std::exception& error) {
        platform::trace("TopMenuGameplay: the next level could not be loaded:", error.what());
    }
}

void TopMenuGameplay::menuTap(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    if (game::Optics::INSTANCE) game::Optics::INSTANCE->hide();
    IScreenLinks* links = ScreenLinks::get();
    if (links) {
        links->hideElementHandles();
        links->hideTutorial();
    }
    if (TitleMenu* title = TitleMenu::INSTANCE) {
        title->setLogoVisible(false);
        if (title->playButton) title->playButton->setText(Language::getStringByID("LEVELSELECT"));
    }
    // Both delayed steps look up their INSTANCE when they fire, so a menu destroyed in the
    // meantime is skipped. The background comes first, at 300 ms, and the title follows at 400 ms.
    mTimers.schedule(TITLE_DELAY_MS, [] {
        if (TitleMenu::INSTANCE) TitleMenu::INSTANCE->show();
    });
    mTimers.schedule(BACKGROUND_DELAY_MS, [] {
        if (Background::INSTANCE) Background::INSTANCE->show();
    });
    if (game::Space::INSTANCE) game::Space::INSTANCE->extinguish();
    hide();
}

// Leaves the timer alone. A button shown this way also keeps startCounting() from starting, since
// it is no longer hidden.
void TopMenuGameplay::toggleNextLevelBtn(bool show) {
    if (show) nextLevelBtn->show(true);
    else nextLevelBtn->hide();
}

// Removing the running slide first keeps two tweens from pulling at y, and drops its completion
// callback with it. That is how a show() during a hide() keeps the bar from being removed at the
// end.
void TopMenuGameplay::slideTo(double y, const char* transition) {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (auto running = mMoveTween.lock(); running && juggler) juggler->remove(running.get());
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), SLIDE_SECONDS, transition);
    tween->moveTo(x(), y);
    mMoveTween = tween;
    if (juggler) juggler->add(tween);
}

void TopMenuGameplay::show() {
    returnToContainer();
    setVisible(true);
    setTouchable(true);
    slideTo(mShownY, "easeOut");
}

void TopMenuGameplay::hide() {
    slideTo(mHiddenY, "easeIn");
    setTouchable(false);
    // Set after slideTo(), which has just stored the new tween. Without a juggler nothing owns
    // that tween once slideTo() returns, so lock() gives null and no removal is set up.
    if (auto tween = mMoveTween.lock()) tween->setOnComplete([this] { removeFromParent(); });
}

void TopMenuGameplay::hideImmidiately() {
    setY(mHiddenY);
    setVisible(false);
    setTouchable(false);
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        if (auto running = mMoveTween.lock()) juggler->remove(running.get());
    }
    removeFromParent();
}

}  // namespace ui
