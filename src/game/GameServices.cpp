/*
 * Holds one process-wide pointer per service and passes the simulation's calls on to whatever is
 * registered at that moment. The renderer and sound calls check their pointer each time, so a
 * registration can come or go between calls.
 */
#include "game/GameServices.h"

#include "game/IPhotonRenderer.h"
#include "game/ISoundPlayer.h"

namespace game {

IPhotonRenderer* GameServices::sPhotonRenderer = nullptr;
ISoundPlayer* GameServices::sSoundPlayer = nullptr;
IElementLayers* GameServices::sElementLayers = nullptr;
IGameScreens* GameServices::sScreens = nullptr;

// Deletes nothing; later forwarded calls are dropped until something is registered again.
void GameServices::clear() {
    sPhotonRenderer = nullptr;
    sSoundPlayer = nullptr;
    sElementLayers = nullptr;
    sScreens = nullptr;
}

void GameServices::addPhotonSprite(Photon& photon) {
    if (sPhotonRenderer) sPhotonRenderer->addPhotonSprite(photon);
}

void GameServices::removePhotonSprite(Photon& photon) {
    if (sPhotonRenderer) sPhotonRenderer->removePhotonSprite(photon);
}

void GameServices::updatePhotonRenderer() {
    if (sPhotonRenderer) sPhotonRenderer->update();
}

void GameServices::clearPhotonTrails() {
    if (sPhotonRenderer) sPhotonRenderer->clearTrails();
}

// Without a player the request is lost, not queued.
void GameServices::playSound(std::string_view name, int minIntervalMs, bool overlap) {
    if (sSoundPlayer) sSoundPlayer->playSound(name, minIntervalMs, overlap);
}

}  // namespace game
