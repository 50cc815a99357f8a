#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>

namespace engine {
class Image;
class Tween;
}  // namespace engine

namespace ui {

// One of the tutorial's two guides: a picture scaled to most of the height
// of the tutorial's frame (TutorialLayout::frame: the stage height, or on a
// portrait stage the design area's), waiting outside the right edge (id 1,
// the one with hands) or the left edge (id 2). show() slides it in (0.7 s)
// leaning and springing upright; hide() slides it back out (0.5 s) leaning
// away. Never touchable. Its layout is taken from the engine's stage when it
// is built and when it reaches the stage.
class Character : public engine::Sprite {
public:
    explicit Character(int id);
    ~Character() override;
    void dispose() override;

    void show();
    void hide();
    void hideImmidiately();
    // Pose 0 (resting hand) to 4 (pointing ever higher); character 1 only.
    void setHandAngle(int pose);

    [[nodiscard]] int getHiddenX() const { return hiddenX; }
    [[nodiscard]] int getShownX() const { return shownX; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& picture() const { return charImage; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& hand1() const { return charHand1; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& hand2() const { return charHand2; }

    const int id;

private:
    void onAdded();
    void stop(std::shared_ptr<engine::Tween>& tween);

    std::shared_ptr<engine::Image> charImage;
    std::shared_ptr<engine::Image> charHand1;
    std::shared_ptr<engine::Image> charHand2;
    int hiddenX = 0;  // stage points
    int shownX = 0;
    std::shared_ptr<engine::Tween> skewTween;
    std::shared_ptr<engine::Tween> moveTween;
    engine::EventListenerPtr mAddedListener;
};

}  // namespace ui
