#pragma once

#include <string_view>

namespace game {

class IElementLayers;
class IGameScreens;
class IPhotonRenderer;
class ISoundPlayer;
class Photon;

// Where the higher layers plug in what the simulation calls upwards: the
// photon renderer, the sound manager, the element layers and the screens.
// The shell registers its implementations at start-up and clears them at
// shut-down; tests register recording fakes. The pointers are not owned.
//
// Nothing registered is a valid state (headless tools, the benchmark): the
// forwarding helpers below then do nothing.
class GameServices {
public:
    GameServices() = delete;

    static void setPhotonRenderer(IPhotonRenderer* renderer) { sPhotonRenderer = renderer; }
    static void setSoundPlayer(ISoundPlayer* player) { sSoundPlayer = player; }
    static void setElementLayers(IElementLayers* layers) { sElementLayers = layers; }
    static void setScreens(IGameScreens* screens) { sScreens = screens; }
    // Drops every registration.
    static void clear();

    [[nodiscard]] static IPhotonRenderer* photonRenderer() { return sPhotonRenderer; }
    [[nodiscard]] static ISoundPlayer* soundPlayer() { return sSoundPlayer; }
    [[nodiscard]] static IElementLayers* elementLayers() { return sElementLayers; }
    [[nodiscard]] static IGameScreens* screens() { return sScreens; }

    // Forwarders used by the simulation; no-ops when nothing is registered.
    static void addPhotonSprite(Photon& photon);
    static void removePhotonSprite(Photon& photon);
    static void updatePhotonRenderer();
    static void clearPhotonTrails();
    static void playSound(std::string_view name, int minIntervalMs = 250, bool overlap = false);

private:
    static IPhotonRenderer* sPhotonRenderer;
    static ISoundPlayer* sSoundPlayer;
    static IElementLayers* sElementLayers;
    static IGameScreens* sScreens;
};

}  // namespace game
