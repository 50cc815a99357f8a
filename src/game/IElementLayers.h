#pragma once

namespace game {

// The layers of element views and touch handles, as the level manager needs
// them when the last level has been won; the view layer implements it.
class IElementLayers {
public:
    virtual ~IElementLayers() = default;

    // Fades the element views out (0.4 s) and takes the layer off the screen.
    virtual void hideOptics() = 0;
    // Fades the touch handles out (0.4 s); the layer leaves the screen at once.
    virtual void hideControllers() = 0;
};

}  // namespace game
