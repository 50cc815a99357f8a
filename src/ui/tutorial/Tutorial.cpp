/*
 * Runs the help overlay by turning a level number into a speaker, a hand pose, a text and a set of
 * buttons. showHelp() is the entry: it either sets up one fixed hint or starts the level 0
 * dialogue, which firstLevelPhase then carries forward one tap at a time. The dialogue also
 * switches the emitters and the win countdown, so each way out of it has to switch them back on.
 * Space, Cookies, LevelMan and the top bar are reached through their INSTANCE pointers and checked
 * for null before use. hide() ends both modes and leaves the built children in place for the next
 * showHelp().
 */
#include "ui/tutorial/Tutorial.h"

#include "Cookies.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/Space.h"
#include "game/SpaceEvent.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/levelpacks/LevelMan.h"
#include "game/optics/Receiver.h"
#include "ui/Language.h"
#include "game/graphics/controllers/UIButton.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/tutorial/Character.h"
#include "ui/tutorial/TutorialTextField.h"

namespace ui {

// Level 0 gives TUT_BASICS_1, which is the text the dialogue reaches on its third tap.
std::string Tutorial::textID(int level) { return "TUT_BASICS_" + std::to_string(level + 1); }

Tutorial::Tutorial() : SingleInstance(this, "Tutorial") {}

// The timer and both listeners call back into this object, so they are dropped before the base
// class tears it down.
void Tutorial::dispose() {
    mTimers.cancelAll();
    setWatching(false);
    dropReceiversReady();
    StageLayer::dispose();
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Tutorial::onAdded() {
    const double buttonHeight = game::ReferenceSizes::current().textButtonHeight * 0.7;
    continueButton = MenuTextButton::create("PROCEED", 0, buttonHeight);
    mContinueListener = engine::makeListener([this](engine::TouchEvent& e) { onContinueClick(e); });
    continueButton->addEventListener(engine::TouchEvent::TOUCH, mContinueListener);
    continueButton->hideImmidiately();
    addChild(continueButton);
    continueButton->setY(stageHeight() - 0.7 * continueButton->height());
    skipTutorialButton = MenuTextButton::create("SKIPTUTORIAL", 0, buttonHeight);
    mSkipListener = engine::makeListener([this](engine::TouchEvent& e) { onSkipTutClick(e); });
    skipTutorialButton->addEventListener(engine::TouchEvent::TOUCH, mSkipListener);
    skipTutorialButton->hideImmidiately();
    addChild(skipTutorialButton);
    skipTutorialButton->setY(continueButton->y());
    leftCharacter = std::make_shared<Character>(2);
    rightCharacter = std::make_shared<Character>(1);
    tutTextField = std::make_shared<TutorialTextField>();
    addChild(leftCharacter);
    addChild(rightCharacter);
    addChild(tutTextField);
    // hideImmidiately() moves a guide to its hiddenX, which is still 0 until the guide has reached
    // the stage, so it has to follow addChild().
    leftCharacter->hideImmidiately();
    rightCharacter->hideImmidiately();
    tutTextField->hideImmidiately();
}

double Tutorial::stageWidth() const { return stage() != nullptr ? stage()->stageWidth() : 0.0; }

double Tutorial::stageHeight() const { return stage() != nullptr ? stage()->stageHeight() : 0.0; }

// Without a level manager the answer is 0, which the callers treat as the first level.
int Tutorial::currentLevel() {
    return game::LevelMan::INSTANCE != nullptr ? game::LevelMan::INSTANCE->currentLevelIDAbs : 0;
}

void Tutorial::setText(const std::string& id) {
    mTextID = id;
    tutTextField->setText(Language::getStringByID(id));
}

void Tutorial::showHelp(int level, int /*unused*/) {
    mTimers.cancelAll();  // a pending detach of an earlier hide() must not take it away again
    // This comes before any layout, because stageWidth() and stageHeight() give 0 while the
    // overlay is off the stage.
    returnToContainer();
    if (level == 0) {
        startFirstLevel();
        tutTextField->setCharacterID(1);
        return;
    }
    // The speaker, the pose and the marker follow the level manager's current level, while the
    // text follows the argument. An id outside the tables falls back to the right guide and leaves
    // the hand pose alone.
    const int id = currentLevel();
    const bool leftSpeaks = id >= 0 && id < LEVELS && levelID2charID[static_cast<std::size_t>(id)] == 1;
    Character& speaker = leftSpeaks ? *leftCharacter : *rightCharacter;
    Character& other = leftSpeaks ? *rightCharacter : *leftCharacter;
    speaker.show();
    if (id >= 0 && id < LEVELS) speaker.setHandAngle(handAngles[static_cast<std::size_t>(id)]);
    other.hide();
    setText(textID(level));
    tutTextField->setMarginBottom(game::TutorialLayout::marginBottom(stageWidth(), stageHeight()));
    tutTextField->show();
    setTouchable(false);
    skipTutorialButton->hide();
    continueButton->hide();
    // Any other level switches the watch off again, so the receiver scan runs each frame on level
    // 12 alone.
    setWatching(id == 12);
    setNextLevelMarker(id < 3);
    // Each of these text box calls replaces the running move, so this last one decides the motion:
    // 0.7 s to the side that belongs to the speaker.
    tutTextField->setCharacterID(speaker.id);
}

void Tutorial::startFirstLevel() {
    if (game::Cookies::INSTANCE != nullptr) game::Cookies::INSTANCE->skipTutorial = false;
    // Both guides are reset without animation first, so a restarted dialogue does not begin from a
    // half-finished slide.
    leftCharacter->hideImmidiately();
    rightCharacter->hideImmidiately();
    rightCharacter->show();
    setText("GREETINGS_1");
    tutTextField->setMarginBottom(game::TutorialLayout::firstLevelMarginBottom(stageWidth(), stageHeight()));
    tutTextField->show();
    const double w = stageWidth();
    const double h = stageHeight();
    skipTutorialButton->setX(game::TutorialLayout::acrossFrame(game::TutorialLayout::SKIP_X_SHARE, w, h));
    skipTutorialButton->show();
    continueButton->setX(game::TutorialLayout::acrossFrame(game::TutorialLayout::PROCEED_X_SHARE, w, h));
    continueButton->show();
    continueButton->blink();
    firstLevelPhase = 0;
    // The emitters stay dark until the second PROCEED tap or SKIP TUTORIAL calls ignite().
    if (game::Space::INSTANCE != nullptr) game::Space::INSTANCE->extinguish();
    // The dialogue needs taps on its buttons, unlike the fixed hints, which switch touch off.
    setTouchable(true);
}

void Tutorial::onContinueClick(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    if (currentLevel() != 0) {
        firstLevelPhase = 0;
        return;
    }
    // The switch works on the phase before the tap: the first tap sees 0 and leaves 1. Phase 2
    // lasts until the receivers are ready, as PROCEED is hidden in the meantime.
    const int old = firstLevelPhase++;
    switch (old) {
        case 0:
            rightCharacter->hide();
            leftCharacter->show();
            tutTextField->setCharacterID(2);
            setText("GREETINGS_2");
            break;
        case 1:
            rightCharacter->show();
            leftCharacter->hide();
            tutTextField->setCharacterID(1);
            rightCharacter->setHandAngle(handAngles[0]);
            setText("TUT_BASICS_0");
            if (game::Space::INSTANCE != nullptr) {
                game::Space::INSTANCE->ignite();
                // An earlier subscription is removed first, so one event cannot bring PROCEED back
                // twice.
                dropReceiversReady();
                mReadyListener = game::Space::INSTANCE->addEventListener(
                    game::SpaceEvent::ALL_RECEIVERS_READY, [this](platform::NativeEvent&) { onAllReceiversReady(); });
            }
            skipTutorialButton->hide();
            continueButton->hide();
            // With the countdown running, the level could be won before the dialogue has explained
            // the next step.
            toggleCounting(false);
            break;
        case 2:
            rightCharacter->hide();
            leftCharacter->show();
            continueButton->hide();
            tutTextField->setCharacterID(2);
            toggleCounting(true);
            setText("TUT_BASICS_1");
            tutTextField->setMarginBottom(game::TutorialLayout::marginBottom(stageWidth(), stageHeight()));
            setNextLevelMarker(true);
            break;
        case 3: hide(); break;
        default: break;
    }
}

void Tutorial::onAllReceiversReady() {
    // The subscription serves once; if the receivers go out and light up again, PROCEED is not
    // blinked a second time.
    dropReceiversReady();
    continueButton->show();
    continueButton->blink();
}

void Tutorial::dropReceiversReady() {
    if (!mReadyListener) return;
    if (game::Space::INSTANCE != nullptr)
        game::Space::INSTANCE->removeEventListener(game::SpaceEvent::ALL_RECEIVERS_READY, mReadyListener);
    mReadyListener.reset();
}

void Tutorial::setWatching(bool on) {
    // The listener pointer doubles as the on/off state, so repeated calls with the same value
    // neither add a second listener nor remove a missing one.
    if (on && !mWatchListener) {
        mWatchListener = engine::makeListener([this] { watchForBrokenReceiver(); });
        addEventListener(engine::Event::ENTER_FRAME, mWatchListener);
    } else if (!on && mWatchListener) {
        removeEventListener(engine::Event::ENTER_FRAME, mWatchListener);
        mWatchListener.reset();
    }
}

void Tutorial::watchForBrokenReceiver() {
    if (game::Space::INSTANCE == nullptr) return;
    for (const auto& element : game::Space::INSTANCE->optics()) {
        const auto* receiver = dynamic_cast<const game::Receiver*>(element.get());
        if (receiver == nullptr || !receiver->broken) continue;
        // This runs every frame while the receiver stays broken; the flag keeps the text from
        // being set again each time.
        if (!receiverBroken) {
            receiverBroken = true;
            setText("TUT_BASICS_13_2");
        }
        return;
    }
}

void Tutorial::onSkipTutClick(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    if (game::Cookies::INSTANCE != nullptr) game::Cookies::INSTANCE->skipTutorial = true;
    // This has to come before hide(): it starts a move to the visible position, which hide() then
    // replaces with the drop below the stage.
    tutTextField->setMarginBottom(game::TutorialLayout::marginBottom(stageWidth(), stageHeight()));
    if (currentLevel() == 0 && game::Space::INSTANCE != nullptr) game::Space::INSTANCE->ignite();
    hide();
}

void Tutorial::hide() {
    // The buttons, guides and text box are all built in onAdded(), so one pointer stands for the
    // whole set.
    if (!skipTutorialButton) return;  // never built
    skipTutorialButton->hide();
    continueButton->hide();
    leftCharacter->hide();
    rightCharacter->hide();
    tutTextField->hide();
    // The second tap of the dialogue may have stopped the countdown, and leaving by SKIP TUTORIAL
    // would otherwise keep it stopped.
    if (currentLevel() == 0) toggleCounting(true);
    firstLevelPhase = 0;
    dropReceiversReady();
    setTouchable(false);
    // The delay leaves the guides time for their 0.5 s slide. The overlay is only detached, since
    // showHelp() brings the same objects back.
    mTimers.schedule(DETACH_DELAY_MS, [this] { removeFromParent(false); });
}

void Tutorial::toggleCounting(bool on) {
    if (TopMenuGameplay::INSTANCE != nullptr) TopMenuGameplay::INSTANCE->toggleCounting(on);
}

void Tutorial::setNextLevelMarker(bool visible) {
    if (TopMenuGameplay::INSTANCE != nullptr && TopMenuGameplay::INSTANCE->nextLevelBtn)
        TopMenuGameplay::INSTANCE->nextLevelBtn->setHitThisVisible(visible);
}

}  // namespace ui
