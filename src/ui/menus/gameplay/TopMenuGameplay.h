#pragma once

#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "platform/NativeListener.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <memory>

namespace engine {
class TouchEvent;
class Tween;
}  // namespace engine

namespace game {
class UIButton;
}

namespace platform {
class Timer;
}

namespace ui {

class ClockButton;

// The bar over the playing field: the menu button in the top-left corner
// and, in the top-right corner, the hourglass while the win countdown runs
// or the next-level button once it has completed.
//
// The bar decides when a level is won. The world reports after every step
// whether all receivers are ready; the first ready report starts a platform
// timer of READY_TIMEOUT ms (wall clock, not frames), any not-ready report
// cancels it and withdraws an offered button, and the timer's tick offers
// the next-level button:
//   Waiting  --ready-->  Counting  --tick-->  Offered
//   Counting/Offered  --not ready-->  Waiting
// toggleCounting(false) only drops the subscriptions: a running countdown
// still completes.
//
// The win is recorded the moment the countdown completes and the next-level
// button is offered (the following levels of the pack are unlocked, the
// level passed) and the save record is written at once, so a player who then
// leaves by the menu or quits keeps it; a failed write is logged by the
// record and play goes on. The tap only loads the next level. The menu tap
// cancels a running countdown.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; a second construction throws "Call
// TopMenuGameplay.INSTANCE instead of creating a new instance!". dispose()
// stops the timer, the slides and the delays.
class TopMenuGameplay : public widgets::StageLayer, public engine::SingleInstance<TopMenuGameplay> {
public:
    static constexpr int READY_TIMEOUT = 3000;  // ms
    static constexpr double SLIDE_SECONDS = 0.3;
    static constexpr double TITLE_DELAY_MS = 400;
    static constexpr double BACKGROUND_DELAY_MS = 300;

    TopMenuGameplay();
    ~TopMenuGameplay() override;
    void dispose() override;

    void toggleCounting(bool on);
    void toggleNextLevelBtn(bool show);
    void hideImmidiately();
    void hide();
    void show();

    // Levels a win of level index `level` of `pack` opens, counting the won
    // one: 2 in the first pack, int(level / 4) + 2 in the others.
    [[nodiscard]] static int unlockCount(int pack, int level);
    // The save-record half of a win: unlocks the entries
    // level .. level + unlockCount - 1 that exist in the pack's row and marks
    // the level passed. Does not write the record.
    static void recordWin(int pack, int level);

    std::shared_ptr<game::UIButton> nextLevelBtn;

    [[nodiscard]] const std::shared_ptr<ClockButton>& waitBtn() const { return mWaitBtn; }
    [[nodiscard]] const std::shared_ptr<game::UIButton>& menuBtn() const { return mMenuBtn; }
    [[nodiscard]] const std::unique_ptr<platform::Timer>& readyTimer() const { return mReadyTimer; }
    [[nodiscard]] std::shared_ptr<engine::Tween> moveTween() const { return mMoveTween.lock(); }
    [[nodiscard]] int shownY() const { return mShownY; }
    [[nodiscard]] int hiddenY() const { return mHiddenY; }
    [[nodiscard]] bool counting() const { return mReadyListener != nullptr; }

private:
    void onAdded() override;
    void startCounting();
    void showNextLevelButton();
    // recordWin for the current level, then writes the record.
    void saveWin();
    void stopCounting();
    void menuTap(engine::TouchEvent& event);
    void nextLevelTap(engine::TouchEvent& event);
    void slideTo(double y, const char* transition);

    std::unique_ptr<platform::Timer> mReadyTimer;
    std::shared_ptr<ClockButton> mWaitBtn;
    std::shared_ptr<game::UIButton> mMenuBtn;
    std::weak_ptr<engine::Tween> mMoveTween;  // the juggler owns it while it runs
    int mShownY = 0;
    int mHiddenY = 0;
    ScreenTimers mTimers;
    engine::EventListenerPtr mNextListener;
    engine::EventListenerPtr mMenuListener;
    platform::NativeListenerPtr mReadyListener;
    platform::NativeListenerPtr mNotReadyListener;
    platform::NativeListenerPtr mTickListener;
};

}  // namespace ui
