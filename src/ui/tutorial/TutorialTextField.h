#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>
#include <string_view>

namespace engine {
class Image;
class TextField;
class Tween;
}  // namespace engine

namespace ui {

// The tutorial's speech box: a background picture with a text in the font
// "gothic", 65% of the tutorial's frame wide (TutorialLayout::frame),
// anchored at its bottom centre (x is the box's centre, y its bottom edge).
// It rises from below the stage to marginBottom above the bottom edge, on the
// side opposite the speaker (centre at 34% of the frame's width while
// character 1 speaks, 65% with the background mirrored while character 2
// speaks). Never touchable. Built when it reaches the stage.
class TutorialTextField : public engine::Sprite {
public:
    TutorialTextField();
    ~TutorialTextField() override;
    void dispose() override;

    void setMarginBottom(int value);
    void setCharacterID(int value);
    void setText(std::string_view value);
    void show();
    void hide();
    void hideImmidiately();

    [[nodiscard]] int marginBottom() const { return _marginBottom; }
    [[nodiscard]] int getTargetX() const { return targetX; }
    [[nodiscard]] int getTargetY() const { return targetY; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& background() const { return bg; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& textField() const { return tf; }

private:
    void onAdded();
    // Replaces the running move by one to (targetX, y) over seconds.
    void moveTo(double y, double seconds, std::string_view transition);

    int _marginBottom = 0;  // stage points
    std::shared_ptr<engine::Image> bg;
    std::shared_ptr<engine::TextField> tf;
    std::shared_ptr<engine::Tween> showTween;
    int targetX = 0;
    int targetY = 0;
    engine::Stage* _stage = nullptr;
    engine::EventListenerPtr mAddedListener;
};

}  // namespace ui
