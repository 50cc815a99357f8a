#pragma once

#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "game/graphics/TutorialLayout.h"
#include "platform/NativeListener.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <array>
#include <memory>
#include <string>

namespace engine {
class DisplayObjectContainer;
class TouchEvent;
}  // namespace engine

namespace ui {

class Character;
class MenuTextButton;
class TutorialTextField;

// The help overlay of the first pack (18 levels): on each level one of two
// guides slides in and the speech box rises with that level's text. Level 0
// runs a dialogue driven by PROCEED (with SKIP TUTORIAL beside it): the
// emitters stay off until the introduction has been read, and the win
// countdown stays off until the level's receivers are first all ready; then
// PROCEED blinks, and its tap turns the countdown back on and points at the
// next-level button. On level 12 the text changes once per launch when a
// receiver breaks.
//
// The "all receivers ready" subscription of level 0 goes with hide(): a
// hidden tutorial never shows a blinking PROCEED on a later level.
//
// One instance (INSTANCE, not owned), made by the UI root and added to it
// once; a second construction throws "Call Tutorial.INSTANCE instead of
// creating a new instance!". hide() takes it off its parent 600 ms later;
// showHelp() puts it back on top.
class Tutorial : public widgets::StageLayer, public engine::SingleInstance<Tutorial> {
public:
    static constexpr int LEVELS = game::TutorialLayout::LEVELS;
    static constexpr double DETACH_DELAY_MS = 600;

    // Per level of the first pack: 1 = the left guide (id 2) speaks, 0 = the right one (id 1).
    static constexpr std::array<int, LEVELS> levelID2charID = game::TutorialLayout::LEFT_SPEAKS;
    // Per level: the speaker's hand pose.
    static constexpr std::array<int, LEVELS> handAngles = game::TutorialLayout::HAND_POSES;
    // The text id of a level's help ("TUT_BASICS_" + level + 1).
    [[nodiscard]] static std::string textID(int level);

    Tutorial();
    void dispose() override;

    void showHelp(int level, int unused = 1);
    void hide();

    [[nodiscard]] int phase() const { return firstLevelPhase; }
    [[nodiscard]] const std::shared_ptr<Character>& left() const { return leftCharacter; }
    [[nodiscard]] const std::shared_ptr<Character>& right() const { return rightCharacter; }
    [[nodiscard]] const std::shared_ptr<TutorialTextField>& textField() const { return tutTextField; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& proceedButton() const { return continueButton; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& skipButton() const { return skipTutorialButton; }
    [[nodiscard]] const std::string& currentTextID() const { return mTextID; }
    [[nodiscard]] bool waitingForReceivers() const { return mReadyListener != nullptr; }

private:
    void onAdded() override;
    void onContinueClick(engine::TouchEvent& event);
    void onSkipTutClick(engine::TouchEvent& event);
    void onAllReceiversReady();
    void watchForBrokenReceiver();
    void startFirstLevel();
    void setText(const std::string& id);
    void setWatching(bool on);
    void dropReceiversReady();
    // The in-game bar's win countdown and the marker on its next-level button.
    static void toggleCounting(bool on);
    static void setNextLevelMarker(bool visible);
    [[nodiscard]] static int currentLevel();
    [[nodiscard]] double stageWidth() const;
    [[nodiscard]] double stageHeight() const;

    int firstLevelPhase = 0;
    std::shared_ptr<Character> leftCharacter;
    std::shared_ptr<Character> rightCharacter;
    std::shared_ptr<TutorialTextField> tutTextField;
    std::shared_ptr<MenuTextButton> skipTutorialButton;
    std::shared_ptr<MenuTextButton> continueButton;
    bool receiverBroken = false;
    std::string mTextID;  // the id of the text in the speech box
    engine::EventListenerPtr mContinueListener;
    engine::EventListenerPtr mSkipListener;
    engine::EventListenerPtr mWatchListener;
    platform::NativeListenerPtr mReadyListener;
    ScreenTimers mTimers;
};

}  // namespace ui
