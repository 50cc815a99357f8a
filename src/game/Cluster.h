#pragma once

#include "game/Photon.h"

#include <cstdint>
#include <vector>

namespace game {

// One 64-pixel cell of the world's grid and the photons whose current cell it
// is, in the order they entered (that order decides which photon an element
// sees first, and so which random draw it gets).
//
// The entries point into the world's photon list, which rewrites them
// whenever it moves photons (PhotonList), so they are valid between flushes.
// Each listed photon knows its place in the list (kept by addPhoton,
// removePhoton and the world), so the world finds an entry without searching.
class Cluster {
public:
    Cluster(int x, int y) : x(x), y(y) {}

    void addPhoton(Photon& p) {
        p.clusterEntry = static_cast<std::uint32_t>(photons.size());
        photons.push_back(&p);
    }
    // Removes p keeping the order of the others; a photon not in the list
    // leaves it unchanged.
    void removePhoton(const Photon& p);
    void update() {}

    int x;  // column index
    int y;  // row index
    std::vector<Photon*> photons;

private:
    friend class PhotonList;
    friend class Space;

    // Blanks p's entry (a null the world's sweep drops later), if the entry is
    // where p says; the list keeps its length until then.
    bool blank(const Photon& p) {
        if (p.clusterEntry >= photons.size() || photons[p.clusterEntry] != &p) return false;
        photons[p.clusterEntry] = nullptr;
        return true;
    }
    // Points p's entry at `to`, the place the world copied p to, if the entry
    // is where p says.
    void repoint(const Photon& p, Photon& to) {
        if (p.clusterEntry < photons.size() && photons[p.clusterEntry] == &p) photons[p.clusterEntry] = &to;
    }
    // Drops the blanked entries, keeping the order of the others.
    void sweep();

    bool stale = false;  // holds blanked entries; listed in the world's sweep list
};

}  // namespace game
