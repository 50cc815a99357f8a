#pragma once

namespace game {

class Photon;

// The photon renderer as the world sees it; the view layer implements it and
// registers it with GameServices at start-up.
//
// Photons live in the world's contiguous list and move within it when the
// world removes photons (see Space), so a renderer must not keep Photon
// pointers across a step: it keeps its sprites and reads the photons through
// Space::photons() when it draws.
class IPhotonRenderer {
public:
    virtual ~IPhotonRenderer() = default;

    // Called once by whoever creates a photon, right after creating it (also
    // for a photon destroyed at birth): makes its sprite and stores it in
    // photon.sprite.
    virtual void addPhotonSprite(Photon& photon) = 0;
    // Called once by the world's flush for every photon it removes, before the
    // photon leaves the list: drops photon.sprite.
    virtual void removePhotonSprite(Photon& photon) = 0;
    // Brings every sprite up to date with its photon and draws the trails;
    // the world calls it once per step after the photons have moved.
    virtual void update() = 0;
    // Forgets every trail drawn so far: the picture starts empty. The world
    // calls it when it is emptied for a level and when its light is put out
    // for the menus. Sprites are not touched.
    virtual void clearTrails() = 0;
};

}  // namespace game
