#pragma once

#include "engine/events/EventListener.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "engine/utils/SingleInstance.h"
#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Event;
class TouchEvent;
}  // namespace engine

namespace ui {

class LevelButton;
class MenuTextButton;

// The levels of one pack as round buttons scattered across the middle of the
// stage (generateCoords), the pack's title at the top and BACK at the bottom.
// The level manager's pack setter opens it through showLevelPack. Locks and
// ticks are read from the save record each time a pack is shown.
//
// Buttons of a pack that is left fly outwards and are destroyed by their
// own delays 0.3 to 0.7 s later; tapping an open one hides the screen, dims
// the background, brings the element layers back and loads the level 300 ms
// later. Every delay belongs to the screen's ScreenTimers and holds its
// button weakly, so nothing runs on a disposed screen or button.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; a second construction throws "Call
// LevelSelectMenu.INSTANCE instead of creating a new instance!".
class LevelSelectMenu : public widgets::StageLayer, public engine::SingleInstance<LevelSelectMenu> {
public:

    static constexpr double LOAD_DELAY_MS = 300;
    static constexpr double LEAVE_DELAY_MS = 500;
    static constexpr double PACK_LIST_DELAY_MS = 500;

    LevelSelectMenu();
    void dispose() override;

    // count levels from the absolute index startID, headed by a display text.
    void showLevelPack(int count, int startID, std::string_view title);
    [[nodiscard]] std::string title() const;
    void setTitle(std::string_view value);
    void hideImmidiately();
    void hide();
    void show();

    // n resting places on a width x height stage, drawn with
    // platform::Random: in order left to right across the middle half of the
    // width, each jittered by up to 0.05 of the width, at a random height in
    // the middle 45 %, close pairs pushed apart in three passes. One level
    // sits at the centre of the unit square (scaled like the others).
    [[nodiscard]] static std::vector<platform::Point> generateCoords(int n, double width, double height);
    // The three passes of generateCoords in the unit square: a pair closer
    // than 0.075 moves apart by 0.6 of its offset each way, at once.
    static void pushApart(std::vector<platform::Point>& points);

    // How far apart (centre to centre) two level buttons must rest, in
    // button sizes: neither disc nor tick reaches the other's disc; the
    // glows may touch.
    static constexpr double APART = 0.8;
    // Moves the places (stage points) into `area` and apart until no two are
    // closer than `distance`; places already apart and inside stay where
    // they are, so a spread-out pack looks as generated. Pairs are pushed
    // apart along the line between them, without random draws. A crowd the
    // pushing cannot settle is laid out on an even grid over the area, in
    // the places' left-to-right order; only an area too small for the grid
    // leaves places closer than `distance`.
    static void keepApart(std::vector<platform::Point>& places, double distance, const platform::Rectangle& area);
    // The rectangle a button's centre may take on a stage: a half button
    // inside the side edges, between the title's lower edge (titleBottom)
    // and the upper edge of BACK or of the corner logo (floor); its edges
    // are whole points, so a truncated place inside stays inside.
    [[nodiscard]] static platform::Rectangle buttonArea(double stageWidth, double titleBottom, double floor,
                                                        double buttonSize);

    [[nodiscard]] const std::vector<std::shared_ptr<LevelButton>>& buttons() const { return mButtons; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& buttonsContainer() const { return mButtonsContainer; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& titleTF() const { return mTitleTF; }
    [[nodiscard]] const std::shared_ptr<MenuTextButton>& backButton() const { return mBackButton; }
    [[nodiscard]] std::size_t pendingTimers() const { return mTimers.pending() + mLeaveTimer.pending(); }

private:
    void onAdded() override;
    void onBackTouch(engine::TouchEvent& event);
    [[nodiscard]] std::vector<platform::Point> generateCoords(int n) const;
    // generateCoords' places kept apart within buttonArea on this stage.
    [[nodiscard]] std::vector<platform::Point> restingPlaces(int n) const;
    void placeButtons(int count, int startID);
    void disposeButtons();
    void onLevelLaunchRequest(engine::Event& event);

    std::shared_ptr<MenuTextButton> mTitleTF;
    std::vector<std::shared_ptr<LevelButton>> mButtons;
    std::shared_ptr<engine::Sprite> mButtonsContainer;
    std::shared_ptr<MenuTextButton> mBackButton;
    ScreenTimers mTimers;
    ScreenTimers mLeaveTimer;  // the pending detachment of hide(); show() cancels it
    engine::EventListenerPtr mBackListener;
    engine::EventListenerPtr mLaunchListener;
};

}  // namespace ui
