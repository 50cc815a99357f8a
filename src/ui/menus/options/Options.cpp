/*
 * Runs the settings screen: onAdded() builds four buttons, and the touch handlers change the save
 * record in Cookies. The labels follow from that record, so a handler changes the flag, saves, and
 * calls update() last. The buttons exist only after onAdded(), which the other methods rely on.
 * Leaving and returning to the title run as delays in mTimers.
 */
#include "ui/menus/options/Options.h"

#include "Cookies.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/graphics/ReferenceSizes.h"
#include "ui/Language.h"
#include "SoundMan.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/title/TitleMenu.h"

#include <string>

namespace ui {

namespace {

// The flags passed in are mute flags, so true gives the "OFF" string: mmuted == true reads as the
// MUSIC text, a colon and the OFF text.
std::string switchLabel(const char* id, bool off) {
    return Language::getStringByID(id) + ": " + Language::getStringByID(off ? "OFF" : "ON");
}

}  // namespace

Options::Options() : SingleInstance(this, "Options") {}

void Options::dispose() {
    // The delay set by hide() captures a bare this, so it has to be cancelled before the screen is
    // torn down.
    mTimers.cancelAll();
    StageLayer::dispose();
}

void Options::onAdded() {
    mStageHeight = stage()->stageHeight();
    const double limit = game::ReferenceSizes::current().textButtonHeight;
    mMusicToggle = MenuTextButton::create("", 0, limit);
    mSfxToggle = MenuTextButton::create("", 0, limit);
    mResetProgress = MenuTextButton::create("", 0, limit);
    mBackButton = MenuTextButton::create("BACK", 0, limit);
    // The three upper buttons were created with empty or zero values; their text and places come
    // from here, which needs mStageHeight and all three buttons to be set.
    update();
    addChild(mMusicToggle);
    addChild(mSfxToggle);
    addChild(mResetProgress);
    addChild(mBackButton);
    mMusicListener = engine::makeListener([this](engine::TouchEvent& e) { onMusicTouch(e); });
    mSfxListener = engine::makeListener([this](engine::TouchEvent& e) { onSFXTouch(e); });
    mResetListener = engine::makeListener([this](engine::TouchEvent& e) { onResetTouch(e); });
    mBackListener = engine::makeListener([this](engine::TouchEvent& e) { onBackTouch(e); });
    mMusicToggle->addEventListener(engine::TouchEvent::TOUCH, mMusicListener);
    mSfxToggle->addEventListener(engine::TouchEvent::TOUCH, mSfxListener);
    mResetProgress->addEventListener(engine::TouchEvent::TOUCH, mResetListener);
    mBackButton->addEventListener(engine::TouchEvent::TOUCH, mBackListener);
    mBackButton->setY(mStageHeight - 1.1 * mBackButton->height());
    hideImmidiately();
}

void Options::update() {
    const int middle = mStageHeight / 2;  // whole points: 383 on a 767-high stage
    // On a 767-high stage the three land at 306.3, 383 and 574.75.
    mMusicToggle->setY(middle - 0.1 * mStageHeight);
    mSfxToggle->setY(middle);
    mResetProgress->setY(middle + 0.25 * mStageHeight);
    // Without a save record both switches read as on.
    const game::Cookies* cookies = game::Cookies::INSTANCE;
    mMusicToggle->setText(switchLabel("MUSIC", cookies && cookies->mmuted));
    mSfxToggle->setText(switchLabel("SFX", cookies && cookies->smuted));
    // Also withdraws a pending confirmation, because the label is the only place where that state
    // is kept.
    mResetProgress->setText(Language::getStringByID("RESETPROGRESS"));
}

// A touch event also arrives for other phases; acting on ENDED alone makes one tap count once.
bool Options::ended(engine::TouchEvent& event) { return event.getTouch(this, engine::TouchPhase::ENDED) != nullptr; }

void Options::onMusicTouch(engine::TouchEvent& event) {
    if (!ended(event)) return;
    game::Cookies* cookies = game::Cookies::INSTANCE;
    if (cookies == nullptr) return;
    cookies->mmuted = !cookies->mmuted;
    cookies->saveCookies();
    // The flag already holds its new value here, so true means the music has just been switched
    // off.
    if (cookies->mmuted) SoundMan::stopMusic();
    else SoundMan::playMusic();
    update();
}

void Options::onSFXTouch(engine::TouchEvent& event) {
    if (!ended(event)) return;
    game::Cookies* cookies = game::Cookies::INSTANCE;
    if (cookies == nullptr) return;
    cookies->smuted = !cookies->smuted;
    cookies->saveCookies();
    update();
}

void Options::onResetTouch(engine::TouchEvent& event) {
    if (!ended(event)) return;
    // The label is the state of the confirmation: the reset text leads to the question, the
    // question to DONE, and a tap on DONE asks again.
    if (mResetProgress->text() == Language::getStringByID("AREYOUSURE")) {
        if (game::Cookies* cookies = game::Cookies::INSTANCE) {
            cookies->resetProgress();
            // Stored before DONE is shown: a crash afterwards cannot bring the progress back.
            cookies->saveCookies();
        }
        mResetProgress->setText(Language::getStringByID("DONE"));
    } else {
        mResetProgress->setText(Language::getStringByID("AREYOUSURE"));
    }
}

void Options::onBackTouch(engine::TouchEvent& event) {
    if (!ended(event)) return;
    // Hiding comes first because it makes the screen untouchable at once, so a second tap cannot
    // schedule the title again.
    hide();
    mTimers.schedule(TITLE_DELAY_MS, [] {
        if (TitleMenu::INSTANCE) TitleMenu::INSTANCE->show();
    });
    if (Background::INSTANCE) Background::INSTANCE->animate(true);
}

void Options::hide() {
    mBackButton->hide();
    mMusicToggle->hide();
    mSfxToggle->hide();
    mResetProgress->hide();
    setTouchable(false);
    mTimers.schedule(LEAVE_DELAY_MS, [this] { removeFromParent(); });
}

void Options::hideImmidiately() {
    mMusicToggle->hide();
    mSfxToggle->hide();
    mResetProgress->hide();
    mBackButton->hide();
    setVisible(false);
    removeFromParent();
}

void Options::show() {
    // Both ways of hiding end in removeFromParent(), so the screen must rejoin its container
    // before it can be seen.
    returnToContainer();
    mResetProgress->setText(Language::getStringByID("RESETPROGRESS"));
    mMusicToggle->show();
    mSfxToggle->show();
    mResetProgress->show();
    mBackButton->show();
    setVisible(true);
    setTouchable(true);
}

}  // namespace ui
