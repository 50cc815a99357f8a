#pragma once

#include "ui/ScreenTimers.h"
#include "ui/buttons/MenuTextButton.h"

namespace ui {

// The banner "LEVEL PACK: <name>" shown when play enters a new pack. Its
// creator adds it to the UI root; from then on it runs by itself: it slides
// down from above the top edge to 1.5 of its height in 0.5 s, rests, slides
// back up 2.5 s after it arrived on the stage (0.5 s) and destroys itself,
// about 3 s in all. It never takes touches.
//
// A banner wider than 60 % of the stage is shrunk to 70 % of the stage width
// (stageWidth, not the bounds of the stage's content: an overhanging menu
// background or the logo's glows would otherwise make the banner wider than
// the screen).
class UnlockedLevelPackTitle : public MenuTextButton {
public:
    static constexpr double SLIDE_SECONDS = 0.5;
    static constexpr double STAY_MS = 2500;  // from reaching the stage to the slide out

    // textID: "LEVELPACK_" + pack number.
    static std::shared_ptr<UnlockedLevelPackTitle> create(std::string_view textID);
    explicit UnlockedLevelPackTitle(std::string_view textID);

    void dispose() override;
    void destroy() override;
    // Slides up out of sight, then destroy().
    void translate();

private:
    void onAddedToStage();

    ScreenTimers mTimers;
    engine::EventListenerPtr mStageListener;
};

}  // namespace ui
