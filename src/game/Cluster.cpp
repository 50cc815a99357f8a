#include "game/Cluster.h"

#include <algorithm>

namespace game {

void Cluster::removePhoton(const Photon& p) {
    const auto it = std::find(photons.begin(), photons.end(), &p);
    if (it != photons.end()) photons.erase(it);
}

}  // namespace game
