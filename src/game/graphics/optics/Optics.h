#pragma once

#include "engine/utils/SingleInstance.h"
#include "game/graphics/FadingLayer.h"

#include <memory>
#include <vector>

namespace game {

class AbstractBody;

// The layer of element views: one view per element of the current level, in
// the order of the world's element list (later elements drawn above). It
// takes no touches (the handle layer above it does) and fades in (0.5 s) and
// out (0.4 s) with the game screen; after a fade-out it leaves its parent
// (not disposed; the views stay until the next reset).
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; a second construction throws "Call
// Optics.INSTANCE instead of creating a new instance!".
class Optics : public FadingLayer, public engine::SingleInstance<Optics> {
public:
    Optics();
    // Stops the fade, destroys the views and drops the listener. Safe twice.
    void dispose() override;

    // Every view follows its element; the game step calls it once per frame,
    // before the world step.
    void update();
    // Builds the views of Space::INSTANCE's elements (after reset() and show()).
    // Error naming the view for an element whose view is not registered; the
    // views built before it stay.
    void focus();
    // Stops the layer's tweens and destroys every view, last first.
    void reset();

    [[nodiscard]] const std::vector<std::shared_ptr<AbstractBody>>& views() const { return optics; }

private:
    void onAdded() override;

    std::vector<std::shared_ptr<AbstractBody>> optics;  // the views, in element order
};

}  // namespace game
