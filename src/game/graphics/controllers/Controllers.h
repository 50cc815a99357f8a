#pragma once

#include "engine/utils/SingleInstance.h"
#include "game/graphics/FadingLayer.h"

#include <memory>
#include <vector>

namespace game {

class OpticController;

// The layer of element handles: one controller per element of the current
// level, in the world's element order, directly above the element views; it
// takes the touches for the elements.
//
// hide() takes the layer off the display list at once (the handles stop
// taking touches immediately) while its alpha runs down to 0 over 0.4 s off
// the list, so the next show() fades in from 0 over 0.5 s.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; a second construction throws "Call
// Controllers.INSTANCE instead of creating a new instance!".
class Controllers : public FadingLayer, public engine::SingleInstance<Controllers> {
public:
    Controllers();
    // Stops the fade, destroys the controllers and drops the listener. Safe twice.
    void dispose() override;

    // Every controller re-places its handles; first thing of the game step.
    void update();
    // One controller per element of Space::INSTANCE (after reset() and show()).
    void focus();
    // Stops the layer's tweens and destroys every controller, last first.
    void reset();

    [[nodiscard]] const std::vector<std::shared_ptr<OpticController>>& all() const { return controllers; }

private:
    void onAdded() override;

    std::vector<std::shared_ptr<OpticController>> controllers;
};

}  // namespace game
