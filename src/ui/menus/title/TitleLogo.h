#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "ui/ScreenTimers.h"

#include <memory>
#include <vector>

namespace engine {
class Image;
class Tween;
}  // namespace engine

namespace ui {

// The game logo of the title screen: the picture "gameTitle0000" over three
// additive glow layers ("loop_00000".."loop_00002") that pulse for ever, a
// second apart. 300 ms after it reaches the stage it grows from a tenth of
// its size in 1 s with a white glow copy under it that fades out over 4 s.
// Untouchable, blend mode "add" (inherited by its children).
//
// It sizes itself from the stage when added: centred at (0.5 W, 0.3 H), half
// the stage height high (0.7 H on screens wider than H / W = 0.6), keeping
// its proportions, glow layers included.
//
// It registers the transition "easeInOutCubic" for its glow layers.
class TitleLogo : public engine::Sprite {
public:
    static constexpr double ANIMATE_DELAY_MS = 300;

    TitleLogo();
    ~TitleLogo() override;
    void dispose() override;

    // The entry animation with the white glow.
    void animate();
    // Grows back from a tenth of the resting size in 0.5 s.
    void show();
    // Shrinks to nothing in 0.3 s, then invisible.
    void hide();

    [[nodiscard]] double targetScale() const { return mTargetScale; }
    [[nodiscard]] const std::vector<std::shared_ptr<engine::Image>>& images() const { return mImages; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& titleLogoBlur() const { return mTitleLogoBlur; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& titleLogo() const { return mTitleLogo; }

    // t in [0, 1] -> the cubic ease in and out.
    [[nodiscard]] static double easeInOutCubic(double t);

private:
    void onAdded();
    void removeGlow();
    void addTween(const std::shared_ptr<engine::Tween>& tween);

    std::shared_ptr<engine::Image> mTitleLogoBlur;  // only during the entry animation
    std::shared_ptr<engine::Image> mTitleLogo;
    std::vector<std::shared_ptr<engine::Image>> mImages;  // the glow layers
    static constexpr double animationSpeed = 2.0;         // seconds of one fade of a glow layer
    std::weak_ptr<engine::Tween> mShowTween;
    double mTargetScale;  // NaN until added
    ScreenTimers mTimers;
    engine::EventListenerPtr mAddedListener;
};

}  // namespace ui
