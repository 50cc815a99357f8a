/*
 * Takes photons out of a cell's list, one at a time or as a batch of blanked entries, keeping each
 * clusterEntry equal to its list index.
 */
#include "game/Cluster.h"

#include <algorithm>

namespace game {

void Cluster::removePhoton(const Photon& p) {
    const auto it = std::find(photons.begin(), photons.end(), &p);
    if (it == photons.end()) return;
    for (auto later = photons.erase(it); later != photons.end(); ++later) {
        if (*later != nullptr) --(*later)->clusterEntry;
    }
}

void Cluster::sweep() {
    const std::size_t n = photons.size();
    std::size_t kept = 0;
    while (kept < n && photons[kept] != nullptr) ++kept;
    // From {A, null, B}, B moves to index 1 and the size becomes 2.
    for (std::size_t i = kept; i < n; ++i) {
        Photon* p = photons[i];
        if (p == nullptr) continue;
        p->clusterEntry = static_cast<std::uint32_t>(kept);
        photons[kept++] = p;
    }
    photons.resize(kept);
    stale = false;
}

}  // namespace game
