#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>
#include <vector>

namespace engine {
class DisplayObjectContainer;
class Tween;
}  // namespace engine

namespace game {

class AbstractBody;

// The layer of element views: one view per element of the current level, in
// the order of the world's element list (later elements drawn above). It
// takes no touches (the handle layer above it does) and fades in (0.5 s) and
// out (0.4 s) with the game screen; after a fade-out it leaves its parent.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; a second construction throws "Call
// Optics.INSTANCE instead of creating a new instance!".
class Optics : public engine::Sprite {
public:
    static Optics* INSTANCE;

    Optics();
    ~Optics() override;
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
    // Back into the container the layer was first added to, on top of its
    // children, fading to alpha 1 over 0.5 s from the current alpha.
    void show();
    // Fades to alpha 0 over 0.4 s, then leaves the parent (not disposed; the
    // views stay until the next reset). A show() before the end cancels it.
    void hide();

    [[nodiscard]] const std::vector<std::shared_ptr<AbstractBody>>& views() const { return optics; }
    [[nodiscard]] const std::shared_ptr<engine::Tween>& fade() const { return tween; }

private:
    void onAdded();
    void startFade(double time, double alpha);

    std::vector<std::shared_ptr<AbstractBody>> optics;  // the views, in element order
    std::shared_ptr<engine::Tween> tween;               // the running or last fade; null before the first
    std::weak_ptr<engine::DisplayObjectContainer> _parent;  // where show() puts the layer back
    engine::EventListenerPtr mAddedListener;
};

}  // namespace game
