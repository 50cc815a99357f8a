#pragma once

#include "game/graphics/controllers/UIButton.h"

#include <memory>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace ui {

// The in-game bar's hourglass, shown while the win countdown runs: the frame
// "clock0000" on "buttonBG0000" with two sand images above. The frame and the
// sand holder turn half a turn in 0.5 s, rest 1.0 s and turn back; during the
// rests one sand image drains while the other fills (1.0 s, from 0.5 s on).
// At every turn moveSand swaps the ends the sand images are anchored to.
//
// The animation runs from construction on, whether the clock is shown or
// not; dispose() (and the destructor) take its tweens off the juggler, so a
// turn never reaches a disposed clock.
class ClockButton : public game::UIButton {
public:
    static constexpr double SAND_ANCHOR = 70;  // points, the sand image's height
    static constexpr double SAND_START_Y = 35;

    ClockButton();
    ~ClockButton() override;
    void dispose() override;

    [[nodiscard]] const std::shared_ptr<engine::Image>& sand1() const { return mSand1; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& sand2() const { return mSand2; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& sandContainer() const { return mSandContainer; }
    [[nodiscard]] bool d() const { return mD; }

private:
    void moveSand();
    void stopSand();

    std::shared_ptr<engine::Image> mSand1;
    std::shared_ptr<engine::Image> mSand2;
    std::shared_ptr<engine::Sprite> mSandContainer;
    bool mD = false;  // which anchoring of the sand images is in force
};

}  // namespace ui
