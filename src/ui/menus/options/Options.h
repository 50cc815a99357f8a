#pragma once

#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <memory>

namespace engine {
class TouchEvent;
}  // namespace engine

namespace ui {

class MenuTextButton;

// The settings screen: the music switch, the sound-effects switch, the
// progress reset with a confirmation tap, and BACK at the bottom edge. Each
// switch is written to the save record at once, before its label changes.
// The reset asks "ARE YOU SURE?" first; the second tap resets the progress,
// saves the record at once (so what the label reports as DONE is what is
// stored) and shows "DONE!". Any switch tap and any show() start it over.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; it builds itself when it reaches the stage
// and leaves the display list at once; show() puts it back on top of that
// container. A second construction throws "Call Options.INSTANCE instead of
// creating a new instance!".
class Options : public widgets::StageLayer, public engine::SingleInstance<Options> {
public:
    static constexpr double LEAVE_DELAY_MS = 600;
    static constexpr double TITLE_DELAY_MS = 300;

    Options();
    void dispose() override;

    // Places the three upper buttons and writes their labels from the save record.
    void update();
    void hideImmidiately();
    void show();
    void hide();

    [[nodiscard]] const std::shared_ptr<MenuTextButton>& musicToggle() const { return mMusicToggle; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& sfxToggle() const { return mSfxToggle; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& resetProgress() const { return mResetProgress; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& backButton() const { return mBackButton; }
    [[nodiscard]] std::size_t pendingTimers() const { return mTimers.pending(); }

private:
    void onAdded() override;
    void onBackTouch(engine::TouchEvent& event);
    void onMusicTouch(engine::TouchEvent& event);
    void onSFXTouch(engine::TouchEvent& event);
    void onResetTouch(engine::TouchEvent& event);
    [[nodiscard]] bool ended(engine::TouchEvent& event);

    std::shared_ptr<MenuTextButton> mMusicToggle;
    std::shared_ptr<MenuTextButton> mSfxToggle;
    std::shared_ptr<MenuTextButton> mResetProgress;
    std::shared_ptr<MenuTextButton> mBackButton;
    int mStageHeight = 0;  // points, read when the screen is built
    ScreenTimers mTimers;
    engine::EventListenerPtr mMusicListener;
    engine::EventListenerPtr mSfxListener;
    engine::EventListenerPtr mResetListener;
    engine::EventListenerPtr mBackListener;
};

}  // namespace ui
