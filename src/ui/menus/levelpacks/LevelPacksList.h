#pragma once

#include "engine/events/EventListener.h"
#include "engine/utils/SingleInstance.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Quad;
class TouchEvent;
}  // namespace engine

namespace ui {

class LevelPackButton;

// The screen between the title menu and the level select screen: one text
// button per level pack, "NAME (cleared/total)", stacked 1.75 text-button
// heights apart in a container that can be dragged up and down anywhere on
// the screen (a transparent quad of the stage's size catches the drags).
// Buttons fade out towards the top and bottom edges and stop taking touches
// where they are invisible; a pulsing arrow says more packs lie below.
//
// The list rests 4 text-button heights down, or lower where the fading would
// dim the first pack there (where the buttons are small against the stage's
// height: at 200 dpi and below, and on portrait stages), so the first pack
// rests at full opacity. It can be dragged up until its bottom lies 4 heights above
// the stage's bottom, and further where that is needed to bring the last
// pack to full opacity: every pack can be brought into full view.
//
// A touch that ends on a pack without having moved opens it: "click", the
// screen leaves and, 700 ms later, the level manager makes the pack current
// (which opens the level select screen). BACK returns to the title menu.
// The scroll position is kept between visits.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; a second construction throws "Call
// LevelPacksList.INSTANCE instead of creating a new instance!". dispose()
// cancels every pending delay.
class LevelPacksList : public widgets::StageLayer, public engine::SingleInstance<LevelPacksList> {
public:

    static constexpr double OPEN_DELAY_MS = 700;
    static constexpr double TITLE_DELAY_MS = 650;
    static constexpr double SHOW_STAGGER_MS = 100;
    static constexpr double HIDE_STAGGER_MS = 50;
    static constexpr double BACK_DELAY_MS = 500;
    static constexpr double TRIANGLE_HIDE_DELAY_MS = 300;

    LevelPacksList();
    void dispose() override;

    void updateLevelPackTitles();
    void hideImmidiately();
    void show();
    void hide();

    // The language name of pack n, a blank and "(cleared/total)".
    [[nodiscard]] static std::string packLabel(int pack);
    // The opacity of a pack button whose origin lies at stage y v, with m the
    // stage height less one text-button height: 1 in the middle, fading out
    // between 0.427 and 0.769 of the half-band, 0 beyond.
    [[nodiscard]] static double alphaAt(int v, int m);
    // The stage rows (pack button origins) at which alphaAt(v, m) is 1: top
    // to bottom, both included. About 0.286 m to 0.714 m.
    struct Band {
        int top = 0;
        int bottom = 0;
    };
    [[nodiscard]] static Band opaqueBand(int m);

    [[nodiscard]] const std::vector<std::shared_ptr<LevelPackButton>>& buttons() const { return mButtons; }
    [[nodiscard]] const std::shared_ptr<LevelPackButton>& backButton() const { return mBackButton; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& buttonContainer() const { return mButtonContainer; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& downScrollIndicator() const { return mDownScrollIndicator; }
    [[nodiscard]] std::size_t pendingTimers() const { return mTimers.pending(); }

private:
    void onAdded() override;
    void onTouch(engine::TouchEvent& event);
    void onBackTouch(engine::TouchEvent& event);
    void onTitleTouch(engine::TouchEvent& event);
    void updateAlphas();
    void changeLevelPack(int index);
    void setTriangleVisible(bool visible);
    // m of alphaAt: the stage height less one text-button height, points.
    [[nodiscard]] int fadeSpan() const;
    // The container's resting and highest y: 4 text-button heights, or the
    // top of the opaque band when that lies lower.
    [[nodiscard]] double highestY() const;
    // The lowest y of the container: its bottom 4 text-button heights above
    // the stage's bottom edge, or lower where the last pack only reaches the
    // opaque band there.
    [[nodiscard]] int lowestY() const;

    std::shared_ptr<engine::Quad> mScrollQuad;
    std::shared_ptr<engine::Sprite> mButtonContainer;
    std::vector<std::shared_ptr<LevelPackButton>> mButtons;  // index = pack number
    std::shared_ptr<LevelPackButton> mBackButton;
    std::shared_ptr<engine::Image> mDownScrollIndicator;
    bool moved = false;  // the current touch has moved: it opens no pack
    double mButtonHeight = 0;  // UI.textButtonHeight at set-up, stage points
    double mStageHeight = 0;
    ScreenTimers mTimers;
    ScreenTimers mLeaveTimer;  // the pending detachment of hide(); show() cancels it
    engine::EventListenerPtr mTouchListener;
    engine::EventListenerPtr mBackListener;
    engine::EventListenerPtr mTitleListener;
};

}  // namespace ui
