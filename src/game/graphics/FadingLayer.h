#pragma once

#include "widgets/display/StageLayer.h"

#include <memory>

namespace engine {
class Tween;
}

namespace game {

// An element layer of the game screen (the views, the handles): show() puts
// it back on top of the container it was first added to and fades its alpha
// to 1 over 0.5 s from the current alpha; hide() fades it to 0 over 0.4 s
// and takes it off the display list, at once or when the fade ends, as the
// layer chose. Either call cancels the other's running fade.
class FadingLayer : public widgets::StageLayer {
public:
    // When hide() takes the layer off the display list.
    enum class Leave { AT_ONCE, AFTER_FADE };

    // Stops the fade (which holds the layer), then disposes as a stage layer.
    void dispose() override;

    void show();
    void hide();

    [[nodiscard]] const std::shared_ptr<engine::Tween>& fade() const { return tween; }

protected:
    explicit FadingLayer(Leave leave);

    // Removes every tween of the current juggler that runs on the layer.
    void stopTweens();

private:
    void startFade(double time, double alpha);

    Leave mLeave;
    std::shared_ptr<engine::Tween> tween;  // the running or last fade; null before the first
};

}  // namespace game
