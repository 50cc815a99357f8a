#pragma once

#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <memory>

namespace engine {
class TextField;
class TouchEvent;
}  // namespace engine

namespace ui {

class MenuTextButton;

// The credits: the text "CREDITS" in the font "gothic" at size 50, shrunk to
// fit a box of 0.75 W x 0.66 H whose top lies at 0.15 H, and BACK at the
// bottom edge. The whole screen slides up from 0.1 H below the bottom edge
// in 1 s when shown and drops to 1.3 H in 0.5 s when left.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; it builds itself when it reaches the stage
// and leaves the display list at once; show() puts it back on top of that
// container. A second construction throws "Call About.INSTANCE instead of
// creating a new instance!".
class About : public widgets::StageLayer, public engine::SingleInstance<About> {
public:
    static constexpr double TITLE_DELAY_MS = 650;

    About();
    void dispose() override;

    void hideImmidiately();
    void show();
    void hide();

    [[nodiscard]] const std::shared_ptr<engine::TextField>& textField() const { return mTextField; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& backButton() const { return mBackButton; }
    [[nodiscard]] std::size_t pendingTimers() const { return mTimers.pending(); }

private:
    void onAdded() override;
    void onBackTouch(engine::TouchEvent& event);

    std::shared_ptr<engine::TextField> mTextField;
    std::shared_ptr<MenuTextButton> mBackButton;
    int mStageHeight = 0;  // points, read when the screen is built
    ScreenTimers mTimers;
    engine::EventListenerPtr mBackListener;
};

}  // namespace ui
